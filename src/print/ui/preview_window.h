// The print preview: one page of the printout at a time, drawn as on paper.
#pragma once

#include "gui/window.h"
#include "print/print_plan.h"

class MyEditClient;

class MyEditChild3 : public gui::ChildWindow {
public:
    MyEditChild3(MyEditClient& client, PrintSettings& settings);

    void SetUp();
    int CurrentPage() const { return page_; }
    const PagePlan& Plan() const { return plan_; }
    bool IsOpen() const { return open_; }

    void OnUser(int code, int family) override;
    void OnActivate() override;
    void OnVScroll(gui::ScrollAction action, int position) override;
    void Paint(gui::Surface& s, const gui::Rect& dirty) override;
    void OnClose() override;

private:
    void BuildPlan();
    void GoTo(int page);
    void Shut();

    MyEditClient& client_;
    PrintSettings& settings_;
    PagePlan plan_;
    UsedBlocks used_;
    PassThrough passThrough_{};
    int page_ = 0;
    bool open_ = false;
};
