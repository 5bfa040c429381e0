// The peer's picture of a bar chart, for comparing how the pixels look: the
// CSV's columns (nombre,valor; header first) as a Qt Charts QBarSeries in
// dark blue, the title, the value axis and a dotted average line, rendered
// antialiased into a PNG. Not timed; draw_bench.cpp times the peer.
//   qtcharts_bars DATA.csv OUT.png WIDTH HEIGHT "TITLE"
#include <QApplication>
#include <QFile>
#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTextStream>
#include <QtCharts>

#include <cstdio>

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 6) {
        std::fprintf(stderr, "usage: qtcharts_bars DATA.csv OUT.png WIDTH HEIGHT TITLE\n");
        return 2;
    }
    const int w = QString(argv[3]).toInt(), h = QString(argv[4]).toInt();
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (w < 1 || h < 1 || !file.open(QIODevice::ReadOnly)) return 2;
    QTextStream in(&file);
    in.readLine();  // the header
    QStringList names;
    auto* set = new QBarSet(QStringLiteral("valor"));
    double sum = 0, top = 0;
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(QLatin1Char(','));
        if (fields.size() < 2) continue;
        const double v = QString(fields[1]).remove(QLatin1Char('"')).toDouble();
        names << fields[0];
        *set << v;
        sum += v;
        top = std::max(top, v);
    }
    if (names.isEmpty()) return 2;
    const double n = names.size(), average = sum / n;

    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setTitle(QString::fromLocal8Bit(argv[5]));
    chart->legend()->hide();
    set->setColor(QColor(0, 0, 0x80));
    auto* bars = new QBarSeries;
    bars->append(set);
    bars->setBarWidth(1.0);
    chart->addSeries(bars);
    auto* x = new QBarCategoryAxis;
    x->append(names);
    auto* y = new QValueAxis;
    y->setRange(0, top * 1.05);
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    bars->attachAxis(x);
    bars->attachAxis(y);
    // The average across the slots, on a hidden axis of the same span.
    auto* line = new QLineSeries;
    line->append(-0.5, average);
    line->append(n - 0.5, average);
    line->setPen(QPen(Qt::black, 1, Qt::DotLine));
    chart->addSeries(line);
    auto* span = new QValueAxis;
    span->setRange(-0.5, n - 0.5);
    span->hide();
    chart->addAxis(span, Qt::AlignBottom);
    line->attachAxis(span);
    line->attachAxis(y);

    QGraphicsScene scene;
    scene.addItem(chart);
    chart->setGeometry(0, 0, w, h);
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    scene.render(&p, QRectF(0, 0, w, h), QRectF(0, 0, w, h));
    p.end();
    return image.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
