# The whole-process peer of `xeltgraf dibujar`: the same bar chart from the
# same CSV, drawn by gnuplot's pngcairo terminal.
# gnuplot -c gnuplot_bars.gp DATA.csv OUT.png WIDTH HEIGHT "TITLE"
set terminal pngcairo size ARG3,ARG4 font "DejaVu Sans,8"
set output ARG2
set datafile separator ","
set title ARG5
set key off
set style fill solid 1.0 border lc rgb "black"
set boxwidth 1.0 relative
set yrange [0:*]
set xtics rotate by 90 right
# Row 0 is the header.
stats ARG1 every ::1 using 2 nooutput
set arrow from graph 0, first STATS_mean to graph 1, first STATS_mean nohead dashtype 3 lc rgb "black"
set label sprintf("Media: %.2f", STATS_mean) at graph 0.5, first STATS_mean center offset 0, 0.7
plot ARG1 every ::1 using 2:xtic(1) with boxes lc rgb "#000080"
