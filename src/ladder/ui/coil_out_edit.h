// "Edit Contact/Coil": the coil of a program line (kind, number, output type) and the settings of
// the function block it names. The block's settings are written into its function block record of
// TheDocument().program by the dialog itself on OK; the coil bytes are the caller's to write.
#pragma once

#include "gui/dialog.h"
#include "ladder/block_fields.h"

#include <cstdint>
#include <memory>

// Window timer refreshing the current values while live.
constexpr int kTimerCoilValues = 9108;

// Live modes restrict the fields to presets and limits and show the blocks' current values.
enum class CoilLive { Off, Monitor, Simulation };

class CoilOutEdit : public gui::Dialog {
public:
    // Tabs in order: Q M T C G H F blank.
    static constexpr int kTabCount = 8;
    static constexpr int kTabBlank = 7;

    // line: the program line (0..39) whose coil is placed or edited; its present coil is not
    //   counted when the dialog checks the double use of a block coil.
    // tab 0..7 as above; number 1..15; outputType 1..4 ("[", "^", "v", "P").
    // existingCoil: the line's coil is being edited (an unchanged coil needs no double-use check).
    // live: Monitor while the monitor runs, Simulation while a simulation runs.
    CoilOutEdit(gui::Window* parent, int line, int tab, int number, int outputType,
                bool existingCoil, CoilLive live = CoilLive::Off);
    ~CoilOutEdit() override;

    // The tab of a coil kind letter ('Q' 'M' 'T' 'C' 'G' 'H' 'F', ' ' blank); -1 for others.
    static int TabOfKind(char kind);

    // The choice, valid after Execute() returned gui::IdOk.
    char Kind() const { return kind_; }            // 'Q' 'M' 'T' 'C' 'G' 'H' 'F', or ' ' (no coil)
    int Number() const { return number_; }         // 1..15; 0 for blank
    int OutputType() const { return outputType_; } // 1..4; 0 for blank
    // The line's coil bytes 9, 10, 11: output type (3, 0xEF, 0xF5, 'P'), kind, number digit;
    // all three blank for no coil.
    std::uint8_t TypeByte() const;
    std::uint8_t KindByte() const;
    std::uint8_t NumberByte() const;
    // Set when OK in monitor mode changed a block's presets, limits, times or frequencies; the same
    // note is left in NotedBlockWrite() for the online write (the window then sends itself 17).
    bool BlockWriteNoted() const { return noted_; }

    void SetupWindow() override;
    void OnChange(int id) override;
    void OnCommand(int id) override;
    void OnTimer(int id) override;
    bool CanClose() override;

private:
    struct Impl;
    void BuildKind();
    void LoadBlock();
    void ShowMode();
    void ShowUnits();
    void RefreshValues();
    void ApplyLive();
    void RewriteValueFields();
    void SetContactField(int kindList, int numberField, const ContactField& f);
    ContactField ContactFieldAt(int kindList, int numberField) const;
    TimerFields ReadTimer() const;
    CounterFields ReadCounter() const;
    AnalogFields ReadAnalog() const;
    EncoderFields ReadEncoder() const;
    ControlFields ReadControl() const;

    int line_;
    int tab_;
    char kind_ = ' ';
    int number_ = 1;
    int outputType_ = 1;
    bool existing_;
    CoilLive live_;
    bool noted_ = false;
    std::unique_ptr<Impl> impl_;
};
