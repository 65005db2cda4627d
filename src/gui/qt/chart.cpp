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
#include <QPainter>
#include <QFontMetrics>

#include <algorithm>
#include <cmath>

namespace gui {

namespace {

// The one legend above the plots: a sample of each line and its name, in as many rows as the
// width needs, so that no entry is ever cut.
class LegendBar : public QWidget {
public:
    struct Entry {
        QString name;
        QColor color;
        bool dashed = false;
    };
    explicit LegendBar(QWidget* parent) : QWidget(parent) {
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        QFont f = font();
        f.setPointSize(8);
        setFont(f);
    }
    std::vector<Entry> entries;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return Rows(width) * RowHeight() + 2 * kPad; }
    QSize sizeHint() const override { return {200, heightForWidth(std::max(width(), 200))}; }
    QSize minimumSizeHint() const override { return {EntryWidth(Widest()) + 2 * kPad, RowHeight() + 2 * kPad}; }

    // Where each entry goes at a width: its left edge and row.
    std::vector<QPoint> Places(int width) const {
        std::vector<QPoint> at;
        int x = kPad, row = 0;
        for (const Entry& e : entries) {
            const int w = EntryWidth(e);
            if (x > kPad && x + w > width - kPad) {
                x = kPad;
                ++row;
            }
            at.push_back({x, row});
            x += w + kGap;
        }
        return at;
    }
    bool Fits() const {
        const std::vector<QPoint> at = Places(width());
        for (std::size_t i = 0; i < at.size(); ++i) {
            if (at[i].x() + EntryWidth(entries[i]) > width()) return false;
            if (kPad + (at[i].y() + 1) * RowHeight() > height()) return false;
        }
        return true;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const std::vector<QPoint> at = Places(width());
        const int h = RowHeight();
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            const int top = kPad + at[i].y() * h;
            QPen pen(e.color);
            pen.setWidthF(2);
            if (e.dashed) pen.setStyle(Qt::DashLine);
            p.setPen(pen);
            p.drawLine(at[i].x(), top + h / 2, at[i].x() + kSample, top + h / 2);
            p.setPen(palette().color(QPalette::WindowText));
            p.drawText(QRect(at[i].x() + kSample + 4, top, EntryWidth(e), h), Qt::AlignLeft | Qt::AlignVCenter, e.name);
        }
    }

private:
    static constexpr int kPad = 2, kGap = 14, kSample = 18;
    int RowHeight() const { return fontMetrics().height() + 2; }
    int EntryWidth(const Entry& e) const { return kSample + 4 + fontMetrics().horizontalAdvance(e.name); }
    const Entry& Widest() const {
        static const Entry none;
        const Entry* w = &none;
        for (const Entry& e : entries)
            if (EntryWidth(e) > EntryWidth(*w)) w = &e;
        return *w;
    }
    int Rows(int width) const {
        const std::vector<QPoint> at = Places(width);
        return at.empty() ? 0 : at.back().y() + 1;
    }
};

class PlotView : public QChartView {
public:
    PlotView(QChart* chart, QWidget* parent, Chart* owner) : QChartView(chart, parent), owner(owner) {}
    Chart* owner;
    std::function<QRectF(QSize)> area;

protected:
    void resizeEvent(QResizeEvent* e) override {
        // The area follows from this view's own size alone, the same way for every plot: the
        // plots line up whatever order their views are resized in.
        if (area) chart()->setPlotArea(area(e->size()));
        QChartView::resizeEvent(e);
    }
    void wheelEvent(QWheelEvent* e) override {
        const int delta = e->angleDelta().y();
        if (delta == 0 || !owner->onWheel) return;
        owner->onWheel(delta > 0 ? std::max(1, delta / 120) : std::min(-1, delta / 120));
        e->accept();
    }
};

// Room above the top number of a vertical axis, as a share of the scale.
constexpr double kHeadroom = 0.08;
} // namespace

struct ChartImpl {
    struct Plot {
        QChart* chart = nullptr;
        QChartView* view = nullptr;
        QValueAxis* x = nullptr;
        QValueAxis* y = nullptr;
        double lo = 0, hi = 1; // the numbered ends of the vertical scale
        std::vector<int> lines;
    };
    struct Line {
        int plot = 0;
        QLineSeries* series = nullptr;
    };
    QWidget* area = nullptr;
    QVBoxLayout* layout = nullptr;
    LegendBar* legend = nullptr;
    std::vector<Plot> plots;
    std::vector<Line> lines;

    // The plot area inside a view of size: room on the left for the widest number and the axis
    // title, below the bottom plot for the time axis, above and below the others for the numbers
    // at the ends of their vertical axes.
    QRectF AreaFor(QSize size, bool bottom) const {
        if (plots.empty()) return {};
        const QValueAxis* y = plots.front().y;
        const QFontMetrics labels(y->labelsFont()), title(y->titleFont());
        const double left = title.height() + labels.horizontalAdvance("-50000") + 14;
        // A number at an end of a vertical axis stands centred on it: half of it must fit outside,
        // and the chart leaves out a number that would touch its edge.
        const double top = labels.height() + 2;
        const double below = bottom ? labels.height() + title.height() + 12 : labels.height() / 2.0 + 4;
        // The last time number stands centred on the right end of the axis: half of it must fit.
        const double right = labels.horizontalAdvance("00000") / 2.0 + 4;
        return QRectF(left, top, std::max(1.0, size.width() - left - right), std::max(1.0, size.height() - top - below));
    }
};

Chart::Chart(Dialog& dialog, int customId) : impl_(std::make_unique<ChartImpl>()) {
    impl_->area = ControlWidget(dialog, customId);
    if (!impl_->area) return;
    impl_->layout = new QVBoxLayout(impl_->area);
    impl_->layout->setContentsMargins(0, 0, 0, 0);
    impl_->layout->setSpacing(0);
    impl_->legend = new LegendBar(impl_->area);
    impl_->layout->addWidget(impl_->legend);
}

// The widgets belong to the dialog's area and go with it.
Chart::~Chart() = default;

int Chart::AddPlot(const std::string& axisTitle) {
    ChartImpl::Plot p;
    p.chart = new QChart();
    p.chart->setMargins(QMargins(2, 0, 6, 0));
    p.chart->setBackgroundRoundness(0);
    p.chart->legend()->hide();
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
        const std::size_t index = impl_->plots.size();
        ChartImpl* impl = impl_.get();
        view->area = [impl, index](QSize size) { return impl->AreaFor(size, index + 1 == impl->plots.size()); };
        impl_->layout->addWidget(view, 1);
        p.view = view;
    }
    impl_->plots.push_back(p);
    return int(impl_->plots.size()) - 1;
}

void Chart::AddLegendEntry(const std::string& name, Color color, bool dashed) {
    if (!impl_->legend) return;
    impl_->legend->entries.push_back({ToQ(name), ToQ(color), dashed});
    impl_->legend->updateGeometry();
    impl_->legend->update();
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
    plot.lo = lo;
    plot.hi = hi;
    // Three numbers, zero among them; the axis reaches a little above the top one, which the chart
    // would leave out if it stood on the plot's very edge.
    plot.y->setTickType(QValueAxis::TicksDynamic);
    plot.y->setTickAnchor(0);
    plot.y->setTickInterval(std::max(hi, -lo) / (lo < 0 && hi > 0 ? 1 : 2));
    plot.y->setRange(lo, hi + (hi - lo) * kHeadroom);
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
    auto& plots = impl_->plots;
    for (std::size_t i = 0; i < plots.size(); ++i) {
        if (!plots[i].view) continue;
        plots[i].chart->setPlotArea(impl_->AreaFor(plots[i].view->size(), i + 1 == plots.size()));
    }
}

Rect Chart::PlotArea(int plot) const {
    const ChartImpl::Plot& p = impl_->plots.at(std::size_t(plot));
    if (!p.view) return {};
    const QRectF a = p.chart->plotArea();
    QWidget* top = impl_->area->window();
    const QPoint tl = p.view->mapTo(top, p.view->mapFromScene(p.chart->mapToScene(a.topLeft())));
    const QPoint br = p.view->mapTo(top, p.view->mapFromScene(p.chart->mapToScene(a.bottomRight())));
    return {tl.x(), tl.y(), br.x(), br.y()};
}

std::vector<std::string> Chart::LegendEntries() const {
    std::vector<std::string> out;
    if (impl_->legend)
        for (const auto& e : impl_->legend->entries) out.push_back(FromQ(e.name));
    return out;
}

bool Chart::LegendFits() const { return impl_->legend && impl_->legend->isVisible() && impl_->legend->Fits(); }

std::pair<double, double> Chart::YRange(int plot) const {
    const ChartImpl::Plot& p = impl_->plots.at(std::size_t(plot));
    return {p.lo, p.hi};
}

} // namespace gui
