// The print preview: one page of the printout at a time, drawn as on paper, in a window with its
// caption and close box. It zooms (+ and - keys, Ctrl with the wheel) and a zoomed page is moved
// with the mouse or the wheel.
#pragma once

#include "gui/window.h"
#include "print/page_layout.h"
#include "print/print_plan.h"

#include <functional>

class ClientServices;

class MyEditChild3 : public gui::ChildWindow {
public:
    // onClosed runs once when the preview closes, however it is closed.
    MyEditChild3(ClientServices& client, PrintSettings& settings, std::function<void()> onClosed);

    void SetUp();
    int CurrentPage() const { return page_; }
    const PagePlan& Plan() const { return plan_; }
    bool IsOpen() const { return open_; }

    static constexpr double kZoomSteps[] = {1.0, 1.25, 1.5, 2.0, 2.5, 3.0, 4.0};
    double Zoom() const { return kZoomSteps[zoom_]; }
    // Zooms about a point of the window (the middle of the window by default).
    void ZoomIn();
    void ZoomOut();
    gui::Point Pan() const { return pan_; }

    void OnUser(int code, int family) override;
    void OnVScroll(gui::ScrollAction action, int position) override;
    bool OnWheel(int steps, bool ctrl) override;
    void OnMouseDown(gui::MouseButton button, gui::Point at) override;
    void OnMouseMove(gui::Point at) override;
    void OnMouseUp(gui::MouseButton button, gui::Point at) override;
    void Paint(gui::Surface& s, const gui::Rect& dirty) override;
    void OnClose() override;

private:
    void BuildPlan();
    void GoTo(int page);
    void Shut();
    void ZoomTo(int step, gui::Point focus);
    void ClampPan();
    gui::Point Middle() const;

    ClientServices& client_;
    PrintSettings& settings_;
    std::function<void()> onClosed_;
    bool largeFonts_ = false;
    PageGeometry geometry_;
    PagePlan plan_;
    UsedBlocks used_;
    PassThrough passThrough_{};
    int page_ = 0;
    bool open_ = false;
    int zoom_ = 0;
    gui::Point pan_{0, 0};
    bool dragging_ = false;
    gui::Point dragFrom_{0, 0};
};
