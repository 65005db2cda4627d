// Time of a full repaint of the ladder view on a 1024 x 768 screen: a program with every line
// filled, symbols, a comment row, the side pane, an info box, a marked range, and the same with
// the live overlay of monitor mode.
#include "app/shell_state.h"
#include "gui/resource_library.h"
#include "gui/surface.h"
#include "ladder/ladder_edit.h"
#include "ladder/ui/ladder_painter.h"
#include "model/live_status.h"
#include "model/res_text.h"
#include "res/vdxres_format.h"

#include <QApplication>
#include <benchmark/benchmark.h>

namespace {

// The fields are built in the order they are declared, and the editor is built over program and
// header, so those two must stay declared before it.
struct Scene {
    LadderProgram program;
    DocumentHeader header;
    LadderEditor editor{program, header};
    ShellState shell;
    LiveStatus live;
    AnalogSources analog;
    LadderGeometry geometry = LadderGeometry::FromScreen(1024, 768, false);

    Scene() {
        editor.NewProgram();
        editor.rows = geometry.rows;
        shell.document = &header;
        shell.documentOpen = true;
        const char* kinds = "IQMTCGHF";
        for (int l = 0; l < kLadderLines; ++l) {
            for (int s = 0; s < 3; ++s) {
                const char k = kinds[(l + s) % 8];
                editor.SetContact(l, s * 2, (l + s) % 2 ? k : static_cast<char>(k - 'A' + 'a'), '1');
            }
            if (l > 0 && l % 3 == 0) editor.ToggleLink(l, 3);
            editor.SetCoil(l, kCoilTypeNormal, l % 2 ? 'Q' : 'M', '1');
        }
        editor.SetCoil(2, kCoilTypeNormal, 'T', '1');
        for (auto& s : program.symbols.symbols) s = "Symbol12";
        editor.InsertCommentRow(5);
        program.comments[5].lines = {"a comment", "of four", "lines", "here"};
        editor.GoTo({2, 6});
        editor.markStart = 4;
        editor.markEnd = 7;
        // Live states are cleared first, and then one input is set so the monitor overlay has
        // something to draw.
        ClearLiveStates(live, analog);
        live.inputStatus[1] = 1;
    }
    LadderPaintInput Input() {
        LadderPaintInput in;
        in.geometry = &geometry;
        in.editor = &editor;
        in.shell = &shell;
        in.live = &live;
        in.analog = &analog;
        return in;
    }
};

// The scene, bitmap and painter are built once, outside the timed loop; each iteration only wraps
// the same bitmap in a new Surface and paints it.
void Repaint(benchmark::State& state, bool monitor) {
    Scene scene;
    scene.shell.monitorMode = monitor;
    gui::Bitmap target(1024, 768, gui::Color::Rgb(255, 255, 255));
    LadderPainter painter;
    const LadderPaintInput in = scene.Input();
    for (auto _ : state) {
        gui::Surface s(target);
        painter.Paint(s, in);
    }
}

void BM_FullRepaint(benchmark::State& state) { Repaint(state, false); }
void BM_FullRepaintLive(benchmark::State& state) { Repaint(state, true); }
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullRepaintLive)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    gui::AttachResourceTables(&kelmora_vdxres);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    return 0;
}
