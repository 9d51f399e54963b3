# Wall time and peak memory of one search against the site's rows, log-log: site
# search live and indexed, the index engines beside it, and the static program
# that writes a fixed page. Called by bench/growth.sh:
#   gnuplot -e "dir='RESULTS'; series='live-rare ... fixed'; out='growth.png'" growth.gp
# where each series is the data file RESULTS/growth-SERIES.dat that bench/growth.py
# writes (rows, wall ms, peak MB, under a line naming it) and fixed comes last.
set terminal pngcairo size 1400,600 font "sans,11"
set output out
set multiplot layout 1,2 title "Site search's growth with the site's rows (one process per request)"
set logscale xy
set format x "10^{%L}"
set xlabel "rows"
set xrange [5000:20000000]
set grid
set key left top font "sans,9"

file(i) = dir.'/growth-'.word(series, i).'.dat'
color(s) = strstrt(s, "live") ? "#009e73" : strstrt(s, "indexed") ? "#0072b2" : \
           strstrt(s, "fts5") ? "#d55e00" : strstrt(s, "omega") ? "#cc79a7" : "#404040"
dash(s) = strstrt(s, "common") ? 2 : strstrt(s, "new") ? 3 : strstrt(s, "fixed") ? 4 : 1
point(s) = strstrt(s, "common") ? 7 : strstrt(s, "new") ? 9 : 5

set title "wall time, median of paired runs"
set ylabel "ms"
plot for [i=1:words(series)] file(i) using 1:2 with linespoints lw 2 \
     lc rgb color(word(series, i)) dt dash(word(series, i)) pt point(word(series, i)) \
     title columnheader(2) noenhanced

set title "peak memory (maximum resident set size), lines as on the left"
unset key
set ylabel "MB"
plot for [i=1:words(series)-1] file(i) using 1:3 with linespoints lw 2 \
     lc rgb color(word(series, i)) dt dash(word(series, i)) pt point(word(series, i)) \
     title columnheader(2) noenhanced
unset multiplot
