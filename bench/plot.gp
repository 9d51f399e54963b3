# Time and peak memory of a rare-word search against the listing's rows.
# Called by bench/run.sh: gnuplot -e "data='scaling.dat'; out='plot.svg'" plot.gp
set terminal svg size 800,450 dynamic font "sans,12"
set output out
set title "areasearch, rare word: growth with the listing's rows"
set xlabel "rows"
set ylabel "wall time, median (ms)"
set y2label "peak memory (MB)"
set ytics nomirror
set y2tics
set xrange [0:*]
set yrange [0:*]
set y2range [0:*]
set key left top
set grid
plot data using 1:3 with linespoints lw 2 pt 7 title "wall time (ms)", \
     data using 1:4 axes x1y2 with linespoints lw 2 pt 5 title "peak memory (MB)", \
     data using 1:2 axes x1y2 with lines dt 2 title "listing size (MB)"
