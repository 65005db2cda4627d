#include "gui/chart.h"

#include "gui/chart_scale.h"
#include "gui/dialog.h"
#include "gui/qt/impl.h"

#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLineSeries>
#include <QPen>
#include <QValueAxis>
#include <QVBoxLayout>
#include <QGraphicsLayout>
#include <QResizeEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace gui {

namespace {
class PlotView : public QChartView {
public:
    PlotView(QChart* chart, QWidget* parent, Chart* owner) : QChartView(chart, parent), owner(owner) {}
    Chart* owner;

protected:
    void resizeEvent(QResizeEvent* e) override {
        // A plot of fixed area would keep its old size.
        chart()->setPlotArea(QRectF());
        QChartView::resizeEvent(e);
        owner->Align();
    }
    void wheelEvent(QWheelEvent* e) override {
        const int delta = e->angleDelta().y();
        if (delta == 0 || !owner->onWheel) return;
        owner->onWheel(delta > 0 ? std::max(1, delta / 120) : std::min(-1, delta / 120));
        e->accept();
    }
};

} // namespace

struct ChartImpl {
    struct Plot {
        QChart* chart = nullptr;
        QChartView* view = nullptr;
        QValueAxis* x = nullptr;
        QValueAxis* y = nullptr;
        std::vector<int> lines;
    };
    struct Line {
        int plot = 0;
        QLineSeries* series = nullptr;
    };
    QWidget* area = nullptr;
    QVBoxLayout* layout = nullptr;
    std::vector<Plot> plots;
    std::vector<Line> lines;
};

Chart::Chart(Dialog& dialog, int customId) : impl_(std::make_unique<ChartImpl>()) {
    impl_->area = ControlWidget(dialog, customId);
    if (!impl_->area) return;
    impl_->layout = new QVBoxLayout(impl_->area);
    impl_->layout->setContentsMargins(0, 0, 0, 0);
    impl_->layout->setSpacing(0);
}

// The widgets belong to the dialog's area and go with it.
Chart::~Chart() = default;

int Chart::AddPlot(const std::string& axisTitle) {
    ChartImpl::Plot p;
    p.chart = new QChart();
    p.chart->setMargins(QMargins(2, 0, 6, 0));
    p.chart->setBackgroundRoundness(0);
    p.chart->legend()->setAlignment(Qt::AlignRight);
    p.x = new QValueAxis();
    p.y = new QValueAxis();
    p.y->setTitleText(ToQ(axisTitle));
    QFont titleFont = p.y->titleFont();
    titleFont.setBold(false);
    titleFont.setPointSize(8);
    p.y->setTitleFont(titleFont);
    p.x->setTitleFont(titleFont);
    p.x->setLabelFormat("%.0f");
    p.y->setLabelFormat("%g");
    // Short plots: three numbers, small enough that none is cut off.
    p.y->setTickCount(3);
    QFont labelFont = p.y->labelsFont();
    labelFont.setPointSize(7);
    p.y->setLabelsFont(labelFont);
    p.x->setLabelsFont(labelFont);
    p.y->setRange(0, 1);
    p.chart->addAxis(p.x, Qt::AlignBottom);
    p.chart->addAxis(p.y, Qt::AlignLeft);
    if (impl_->layout) {
        auto* view = new PlotView(p.chart, impl_->area, this);
        view->setRenderHint(QPainter::Antialiasing);
        view->setFrameShape(QFrame::NoFrame);
        impl_->layout->addWidget(view);
        p.view = view;
    }
    impl_->plots.push_back(p);
    return int(impl_->plots.size()) - 1;
}

int Chart::AddLine(int plot, const std::string& name, Color color, bool dashed) {
    ChartImpl::Plot& p = impl_->plots.at(std::size_t(plot));
    auto* s = new QLineSeries();
    s->setName(ToQ(name));
    QPen pen(ToQ(color));
    pen.setWidthF(1.5);
    if (dashed) pen.setStyle(Qt::DashLine);
    s->setPen(pen);
    p.chart->addSeries(s);
    s->attachAxis(p.x);
    s->attachAxis(p.y);
    impl_->lines.push_back({plot, s});
    p.lines.push_back(int(impl_->lines.size()) - 1);
    return int(impl_->lines.size()) - 1;
}

void Chart::SetPoints(int line, const std::vector<PlotPoint>& points) {
    ChartImpl::Line& l = impl_->lines.at(std::size_t(line));
    QList<QPointF> list;
    list.reserve(qsizetype(points.size()));
    for (const PlotPoint& p : points) list.append(QPointF(p.x, p.y));
    l.series->replace(list);
    // The vertical axis fits every line of the plot.
    ChartImpl::Plot& plot = impl_->plots.at(std::size_t(l.plot));
    double lo = 0, hi = 0;
    for (int other : plot.lines)
        for (const QPointF& q : impl_->lines[std::size_t(other)].series->points()) {
            lo = std::min(lo, q.y());
            hi = std::max(hi, q.y());
        }
    hi = NiceAbove(hi);
    lo = -NiceAbove(-lo);
    if (hi - lo <= 0) hi = 1;
    plot.y->setRange(lo, hi);
}

int Chart::PointCount(int line) const { return int(impl_->lines.at(std::size_t(line)).series->count()); }

std::optional<PlotPoint> Chart::LastPoint(int line) const {
    const QLineSeries* s = impl_->lines.at(std::size_t(line)).series;
    if (s->count() == 0) return std::nullopt;
    const QPointF p = s->at(s->count() - 1);
    return PlotPoint{p.x(), p.y()};
}

void Chart::SetXRange(double from, double to, const std::string& title) {
    for (std::size_t i = 0; i < impl_->plots.size(); ++i) {
        QValueAxis* x = impl_->plots[i].x;
        x->setRange(from, to);
        x->setTickCount(7);
        // Only the bottom plot names the axis and numbers it; the others line up with it.
        const bool bottom = i + 1 == impl_->plots.size();
        x->setTitleText(bottom ? ToQ(title) : QString());
        x->setLabelsVisible(bottom);
    }
    Align();
}

void Chart::Align() {
    // Each plot lays itself out for its own numbers and legend; the times of all plots must
    // stand one above the other, so every plot gets the narrowest of their areas.
    auto& plots = impl_->plots;
    if (plots.size() < 2) return;
    std::vector<QRectF> areas;
    for (auto& p : plots) {
        p.chart->setPlotArea(QRectF());
        if (p.view) p.chart->resize(p.view->size());
        p.chart->layout()->activate();
        areas.push_back(p.chart->plotArea());
    }
    double left = 0, right = 1e9;
    for (const QRectF& a : areas) {
        left = std::max(left, a.left());
        right = std::min(right, a.right());
    }
    if (right <= left) return;
    for (std::size_t i = 0; i < plots.size(); ++i)
        plots[i].chart->setPlotArea(QRectF(left, areas[i].top(), right - left, areas[i].height()));
}

std::pair<double, double> Chart::YRange(int plot) const {
    const QValueAxis* y = impl_->plots.at(std::size_t(plot)).y;
    return {y->min(), y->max()};
}

} // namespace gui
