# Time and peak memory against the listing's rows, for a rare word (5 rows
# kept) and a common one (about half of the rows kept).
# Called by bench/run.sh: gnuplot -e "data='scaling.dat'; out='plot.svg'" plot.gp
set terminal svg size 1000,450 dynamic font "sans,12"
set output out
set multiplot layout 1,2 title "areasearch: growth with the listing's rows"
set xlabel "rows"
set xrange [0:*]
set yrange [0:*]
set key left top
set grid

set title "wall time, median"
set ylabel "ms"
plot data using 1:5 with linespoints lw 2 pt 7 lc rgb "#9400d3" title "common word", \
     data using 1:3 with linespoints lw 2 pt 5 lc rgb "#009e73" title "rare word"

set title "peak memory"
set ylabel "MB"
plot data using 1:2 with lines dt 2 lc rgb "#808080" title "listing size", \
     data using 1:6 with linespoints lw 2 pt 7 lc rgb "#9400d3" title "common word", \
     data using 1:4 with linespoints lw 2 pt 5 lc rgb "#009e73" title "rare word"
unset multiplot
