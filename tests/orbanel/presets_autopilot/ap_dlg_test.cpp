// The AUTO PILOT editor opened from the panel: LOAD, cell entry and typing in the grid, DELETE
// and SET against the program table of the simulated head, and the head failing on the way.
#include "panel_fixture.h"

#include "autopilot/ap_dlg.h"

#include <velomux.h>

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <string>

namespace {

using headsim::Bytes;
using headsim::FaultKind;

// The address is the first of the table's 48 bytes; kLoad carries it high byte first, as 0x7F,
// 0xB4.
constexpr uint16_t kTable = 0x7FB4;
// The one request a LOAD sends. The count 48 is 16 lines of 3 bytes, so the whole table is read at
// once.
const Bytes kLoad = RequestFrame(0xF4, {0x7F, 0xB4, 48});
// SET sends this after the table write. A test that finds the write without it has caught a
// program that was never committed.
const Bytes kEepBurn = RequestFrame(0xF6);

// SET writes the whole table in one frame, even when a single cell was edited, so expectations are
// built from all 48 bytes.
Bytes Store(const Bytes& table) {
    return EepWriteFrame(kTable, table);
}

// The fields stand in the order of the bytes in the head's table and of grid columns 1 to 3.
struct Line {
    uint8_t preset;
    uint8_t wait;
    uint8_t speed;
};

// Flattens the lines to three bytes each, so line n starts at byte 3 * (n - 1). Tests may give
// fewer than 16 lines.
Bytes Table(const std::vector<Line>& lines) {
    Bytes bytes;
    for (const Line& line : lines) {
        bytes.push_back(line.preset);
        bytes.push_back(line.wait);
        bytes.push_back(line.speed);
    }
    // Pads the lines not given with zeros: five lines fill 15 bytes and the other 33 become 0,
    // which the grid shows as "00".
    bytes.resize(48, 0);
    return bytes;
}

// Line n holds preset n, n + 20 seconds and speed n mod 4 + 1: every line tells where it came from.
Bytes NumberedTable() {
    std::vector<Line> lines;
    for (uint8_t n = 1; n <= 16; ++n) {
        lines.push_back({n, static_cast<uint8_t>(n + 20), static_cast<uint8_t>(n % 4 + 1)});
    }
    return Table(lines);
}

// The presets the head was sent to, in order.
std::vector<int> PresetMoves(const std::vector<Bytes>& requests) {
    std::vector<int> moves;
    for (const Bytes& frame : requests) {
        // Byte 3 tells a preset move from the other requests and byte 5 holds the preset number.
        // at() throws on a frame that is too short instead of reading past its end.
        if (frame.at(3) == 0x92) {
            moves.push_back(frame.at(5));
        }
    }
    return moves;
}

// The editor's controls, driven as the operator does.
class Editor {
  public:
    // Keeps a reference to the dialog and a pointer to its grid, so an Editor must not be used
    // after the dialog is gone.
    explicit Editor(QDialog& dialog)
        : m_dialog(dialog), m_grid(FindControl<QTableWidget>(&dialog, IDC_AP_GRID)) {
        EXPECT_NE(m_grid, nullptr);
    }

    QDialog& dialog() { return m_dialog; }
    QTableWidget* grid() { return m_grid; }
    QAbstractButton* button(int id) { return FindControl<QAbstractButton>(&m_dialog, id); }
    void press(int id) { QTest::mouseClick(button(id), Qt::LeftButton); }

    // A click on the cell.
    void enter(int row, int col) {
        // visualItemRect gives viewport coordinates, so the click has to go to the viewport and
        // not to the grid itself. The cell must be scrolled into view for its centre to be hit.
        const QRect cell = m_grid->visualItemRect(m_grid->item(row, col));
        QTest::mouseClick(m_grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    }
    // Keys typed on the grid: digits, '<' Backspace, 'x' Delete; `keypad` types the digits on
    // the numeric keypad.
    void type(const std::string& keys, bool keypad = false) {
        for (char key : keys) {
            if (key == '<') {
                QTest::keyClick(m_grid, Qt::Key_Backspace);
            } else if (key == 'x') {
                QTest::keyClick(m_grid, Qt::Key_Delete);
            } else {
                // Qt numbers its digit keys in sequence, so '4' gives Key_0 + 4, which is Key_4.
                // Any character other than a digit, '<' or 'x' would give some unrelated key.
                QTest::keyClick(m_grid, static_cast<Qt::Key>(Qt::Key_0 + (key - '0')),
                                keypad ? Qt::KeypadModifier : Qt::NoModifier);
            }
        }
    }

    QString text(int row, int col) const { return m_grid->item(row, col)->text(); }
    // Leaves out column 0, the line number, so the result compares directly with a line of the
    // table.
    QStringList line(int row) const { return {text(row, 1), text(row, 2), text(row, 3)}; }
    QStringList lines() const {
        QStringList all;
        // Row 0 holds the headings, so line n of the program is row n here but entry n - 1 of the
        // returned list.
        for (int row = 1; row <= 16; ++row) {
            all << line(row).join(',');
        }
        return all;
    }

  private:
    QDialog& m_dialog;
    QTableWidget* m_grid;
};

// Gives the text the grid should show for a table, in the same form as Editor::lines(), so the two
// can be compared whole. The table must have at least 48 bytes.
QStringList LinesOf(const Bytes& table) {
    QStringList all;
    for (size_t i = 0; i < 48; i += 3) {
        QStringList line;
        for (size_t k = 0; k < 3; ++k) {
            // The width of 2 is a minimum: 7 becomes "07", while 255 keeps its three digits.
            line << QStringLiteral("%1").arg(table[i + k], 2, 10, QLatin1Char('0'));
        }
        all << line.join(',');
    }
    return all;
}

}  // namespace

class ApDlgTest : public PanelTest {
  protected:
    // CONNECT, then AUTO PILOT; `body` works in the open editor, which EXIT then closes.
    void runEditor(const std::function<void(Editor&)>& body) {
        connectSerial();
        // The handler has to be in place before the click below, because the click opens the
        // dialog and the handler then runs inside it.
        onModal([body](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "AUTO PILOT");
            Editor editor(dialog);
            body(editor);
            // A failed ASSERT in the body returns from the body alone, so EXIT is still pressed
            // here and the dialog does not stay open. A body may also have closed the dialog
            // itself.
            if (dialog.isVisible()) {
                editor.press(IDC_EXIT);
            }
            EXPECT_FALSE(dialog.isVisible());
            return dialog.result();
        });
        click(IDC_AUTO_PILOT);
    }
};

TEST_F(ApDlgTest, OpensWithHeadingsAndEmptyCells) {
    runEditor([this](Editor& e) {
        QTableWidget* grid = e.grid();
        ASSERT_EQ(grid->rowCount(), 17);
        ASSERT_EQ(grid->columnCount(), 4);
        EXPECT_EQ(e.text(0, 1), "PRESET NO.");
        EXPECT_EQ(e.text(0, 2), "WAIT(SEC)");
        EXPECT_EQ(e.text(0, 3), "SPEED(1-4)");
        for (int row = 1; row <= 16; ++row) {
            EXPECT_EQ(e.text(row, 0), QStringLiteral("%1").arg(row, 2, 10, QLatin1Char('0')));
            EXPECT_EQ(e.line(row), QStringList({"", "", ""}));
        }
        for (int col = 0; col < 4; ++col) {
            EXPECT_EQ(grid->item(5, col)->textAlignment(), int(Qt::AlignCenter));
        }
        // The number column is the narrow one, and no heading is cut.
        for (int col = 1; col < 4; ++col) {
            EXPECT_LT(grid->columnWidth(0), grid->columnWidth(col));
            EXPECT_LT(grid->fontMetrics().horizontalAdvance(e.text(0, col)),
                      grid->columnWidth(col));
        }
        // Every cell is in view, so the heading row and number column never scroll away.
        EXPECT_TRUE(grid->viewport()->rect().contains(grid->visualItemRect(grid->item(16, 3))));

        EXPECT_EQ(e.button(IDC_AP_LOAD)->text(), "LOAD");
        EXPECT_EQ(e.button(IDC_AP_SET)->text(), "SET");
        EXPECT_EQ(e.button(IDC_AP_DELETE)->text(), "DELETE");
        EXPECT_EQ(e.button(IDC_EXIT)->text(), "EXIT");
        EXPECT_TRUE(e.button(IDC_AP_LOAD)->isEnabled());
        EXPECT_FALSE(e.button(IDC_AP_SET)->isEnabled());
        EXPECT_FALSE(e.button(IDC_AP_DELETE)->isEnabled());

        // Headings are no cells to enter; typing is refused until a program is loaded.
        e.enter(3, 2);
        // Clicks on the heading row and the number column must leave the current cell at row 3,
        // column 2, where the click before put it.
        e.enter(0, 1);
        e.enter(5, 0);
        EXPECT_EQ(grid->currentRow(), 3);
        EXPECT_EQ(grid->currentColumn(), 2);
        e.type("42");
        EXPECT_EQ(e.text(3, 2), "");
    });
    // Opening the editor does not read the head: nothing is sent until the operator presses LOAD.
    EXPECT_TRUE(requests().empty());
}

TEST_F(ApDlgTest, LoadShowsTheTableAndSetWritesItBackUnchanged) {
    // The first two lines cover a three-digit wait and preset 0. The loop adds lines such as 1,
    // 15, 4 for n = 3. Every speed is valid, so SET accepts the table.
    std::vector<Line> lines{{7, 255, 1}, {0, 7, 3}};
    for (uint8_t n = 3; n <= 16; ++n) {
        lines.push_back({static_cast<uint8_t>(n - 2), static_cast<uint8_t>(5 * n), 4});
    }
    const Bytes table = Table(lines);
    head.setMemory(kTable, table);

    runEditor([&](Editor& e) {
        e.press(IDC_AP_LOAD);
        EXPECT_EQ(requests(), (std::vector<Bytes>{kLoad})) << "LOAD leaves the head where it is";
        EXPECT_EQ(e.line(1), QStringList({"07", "255", "01"}));
        EXPECT_EQ(e.line(2), QStringList({"00", "07", "03"}));
        EXPECT_EQ(e.lines(), LinesOf(table));
        // LOAD puts the current cell in the WAIT column. In the PRESET NO. column, entering a cell
        // with a preset would move the head.
        EXPECT_EQ(e.grid()->currentRow(), 1);
        EXPECT_EQ(e.grid()->currentColumn(), 2);
        EXPECT_TRUE(e.button(IDC_AP_SET)->isEnabled());
        EXPECT_TRUE(e.button(IDC_AP_DELETE)->isEnabled());
        // Typing goes to the entered cell at once.
        EXPECT_EQ(e.dialog().focusWidget(), e.grid());
        // Typing a digit and taking it back must restore "255", a value that typing itself cannot
        // produce because it stops at two digits. The table SET writes below is therefore
        // unchanged.
        e.type("3<");
        EXPECT_EQ(e.text(1, 2), "255");
        head.clearRequests();

        e.press(IDC_AP_SET);

        // The order matters: the burn has to follow the write, or it would commit the old table.
        EXPECT_EQ(requests(), (std::vector<Bytes>{Store(table), kEepBurn}));
        // One question and one completion notice. No answer was queued, and the question then
        // counts as answered with OK.
        ASSERT_EQ(messages().size(), 2u);
        EXPECT_EQ(messages()[0].text, "SET AUTO PILOT. ARE YOU OK?");
        EXPECT_EQ(messages()[0].caption, "AUTO PILOT");
        EXPECT_EQ(messages()[0].buttons, MsgButtons::OkCancel);
        EXPECT_EQ(messages()[1].text, "SET AUTO PILOT COMPLETE.");
        EXPECT_EQ(messages()[1].caption, "AUTO PILOT");
        EXPECT_EQ(e.lines(), LinesOf(table));
    });
    EXPECT_EQ(head.commitCount(), 1);
    EXPECT_EQ(head.committedMemory(kTable, 48), table);

    // The stored program runs from the panel.
    click(IDC_AUTO_PILOT_RUN);
    EXPECT_EQ(head.autoPanMode(), 2);
}

TEST_F(ApDlgTest, TypingFollowsTheColumnRules) {
    // Loaded values show two digits, typed ones show as typed. With "17" the 1 is taken and moves
    // the head, then 17 exceeds 16 and is dropped. With "16" both steps are valid presets, so the
    // head moves twice. With "45x6" Delete brings back "07" and the 6 replaces it.
    const struct {
        const char* what;
        int col;
        std::string keys;
        bool keypad;
        QString shown;
        std::vector<int> moves;
    } cases[] = {
        {"preset 1, 7", 1, "17", false, "1", {1}},
        {"preset 1, 6", 1, "16", false, "16", {1, 16}},
        {"preset 2, 3", 1, "23", false, "2", {2}},
        {"preset 1, 0", 1, "10", false, "10", {1, 10}},
        {"preset 0 moves nothing", 1, "0", false, "0", {}},
        {"preset on the keypad", 1, "14", true, "14", {1, 14}},
        {"preset retyped after Backspace", 1, "2<9", false, "9", {2, 9}},
        {"speed 0 and 5 ignored", 3, "05", false, "03", {}},
        {"speed takes one digit", 3, "41", false, "4", {}},
        {"speed on the keypad", 3, "2", true, "2", {}},
        {"wait third digit ignored", 2, "123", false, "12", {}},
        {"wait 99", 2, "99", false, "99", {}},
        {"wait on the keypad", 2, "42", true, "42", {}},
        {"Backspace restores", 2, "4<", false, "07", {}},
        {"Delete restores, next digit starts afresh", 2, "45x6", false, "6", {}},
        {"keys without a digit change nothing", 2, "", false, "07", {}},
    };
    // Preset 0 in every line means that entering a PRESET NO. cell moves nothing, and the padded
    // "07" and "03" are easy to tell from typed digits.
    head.setMemory(kTable, Table(std::vector<Line>(16, Line{0, 7, 3})));

    runEditor([&](Editor& e) {
        e.press(IDC_AP_LOAD);
        int row = 1;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            e.enter(row, c.col);
            // Cleared after the cell is entered, so the moves counted below come from typing
            // alone.
            head.clearRequests();
            e.type(c.keys, c.keypad);
            // Keys that are not digits must neither change the text nor send a move, whatever was
            // typed before them.
            QTest::keyClick(e.grid(), Qt::Key_A);
            QTest::keyClick(e.grid(), Qt::Key_Minus);
            EXPECT_EQ(e.text(row, c.col), c.shown);
            EXPECT_EQ(PresetMoves(requests()), c.moves);
            EXPECT_EQ(e.grid()->currentRow(), row) << "typing never moves the current cell";
            // Steps through rows 1 to 16 and wraps from 16 to 1. The sixteen cases each get a line
            // that no earlier case has edited.
            row = row % 16 + 1;
        }
    });
}

TEST_F(ApDlgTest, BackspaceRestoresWhatTheCellHadWhenEntered) {
    head.setMemory(kTable, Table(std::vector<Line>(16, Line{0, 7, 3})));
    runEditor([](Editor& e) {
        e.press(IDC_AP_LOAD);
        e.enter(4, 2);
        e.type("42");
        e.enter(5, 2);  // typed text stays in the cell
        EXPECT_EQ(e.text(4, 2), "42");
        // Entering the cell again makes "42" the text to restore; the loaded "07" is no longer
        // remembered.
        e.enter(4, 2);
        e.type("9<");
        EXPECT_EQ(e.text(4, 2), "42");
        // After a Backspace the next digit replaces the restored text, giving "1" and not "421".
        e.type("1");
        EXPECT_EQ(e.text(4, 2), "1");
    });
}

TEST_F(ApDlgTest, EnteringAPresetCellShowsThatPreset) {
    head.setMemory(kTable, Table({{7, 1, 1}, {0, 1, 1}, {12, 1, 1}, {3, 1, 1}, {5, 1, 1}}));
    runEditor([this](Editor& e) {
        e.press(IDC_AP_LOAD);
        head.clearRequests();

        e.enter(1, 1);  // "07"
        e.enter(2, 1);  // "00"
        e.enter(3, 2);
        QTest::keyClick(e.grid(), Qt::Key_Left);  // onto "12"
        QTest::keyClick(e.grid(), Qt::Key_Up);    // onto "00"
        QTest::keyClick(e.grid(), Qt::Key_Up);    // onto "07"
        QTest::keyClick(e.grid(), Qt::Key_Up);    // the heading row is not a cell: stays
        // Preset 0 adds no entry, neither for the click nor for the arrow key. Moves by keyboard
        // count just like clicks.
        EXPECT_EQ(PresetMoves(requests()), (std::vector<int>{7, 12, 7}));
        EXPECT_EQ(e.grid()->currentRow(), 1);

        // LOAD again from a PRESET NO. cell: the head stays where it is.
        head.clearRequests();
        e.press(IDC_AP_LOAD);
        EXPECT_EQ(requests(), (std::vector<Bytes>{kLoad}));

        // A move the head does not take shows on the panel, not in a message box.
        head.injectFault({FaultKind::BadStatus, 1, 1});
        e.enter(4, 1);
        EXPECT_EQ(panel().LinkStatusLabel()->text(), kNoAnswerText);
        // The next move the head accepts clears the failure text. The list below holds preset 3
        // once, so the refused move is not repeated.
        e.enter(5, 1);
        EXPECT_EQ(panel().LinkStatusLabel()->text(), "");
        EXPECT_EQ(PresetMoves(requests()), (std::vector<int>{3, 5}));
    });
    EXPECT_TRUE(messages().empty());
}

// The head's table can hold preset numbers the library does not take: entering such a cell sends
// nothing, so the panel has no failure of the head to show.
TEST_F(ApDlgTest, EnteringAPresetAboveSixteenSendsAndReportsNothing) {
    head.setMemory(kTable, Table({{20, 1, 1}, {255, 1, 1}, {16, 1, 1}}));
    runEditor([this](Editor& e) {
        e.press(IDC_AP_LOAD);
        head.clearRequests();
        for (int row : {1, 2}) {
            e.enter(row, 1);
            EXPECT_TRUE(requests().empty()) << "row " << row;
            EXPECT_EQ(panel().LinkStatusLabel()->text(), "") << "row " << row;
        }
        // 16 is the highest preset that is sent, which shows that the silence for 20 and 255 comes
        // from the limit and not from a broken link.
        e.enter(3, 1);
        EXPECT_EQ(PresetMoves(requests()), (std::vector<int>{16}));
    });
    EXPECT_TRUE(messages().empty());
}

// Layouts that put the digits on the shifted level of their keys deliver them with Shift held.
TEST_F(ApDlgTest, DigitsTypedWithShiftCount) {
    head.setMemory(kTable, Table(std::vector<Line>(16, Line{0, 7, 3})));
    runEditor([this](Editor& e) {
        e.press(IDC_AP_LOAD);
        // The same keys, 1 and then 4, meet each column's rule: two moves for PRESET NO., a plain
        // "14" for WAIT, and for SPEED the 4 is dropped because one digit fills the cell.
        const struct {
            int col;
            QString shown;
            std::vector<int> moves;
        } cases[] = {{1, "14", {1, 14}}, {2, "14", {}}, {3, "1", {}}};
        for (const auto& c : cases) {
            e.enter(1, c.col);
            head.clearRequests();
            QTest::keyClick(e.grid(), Qt::Key_1, Qt::ShiftModifier);
            QTest::keyClick(e.grid(), Qt::Key_4, Qt::ShiftModifier);
            EXPECT_EQ(e.text(1, c.col), c.shown) << "column " << c.col;
            EXPECT_EQ(PresetMoves(requests()), c.moves) << "column " << c.col;
        }
    });
}

TEST_F(ApDlgTest, SetRefusesALineWithPresetAndNoSpeed) {
    const Bytes table = Table({{1, 5, 2}, {2, 5, 2}, {5, 0, 0}, {0, 9, 0}});
    head.setMemory(kTable, table);
    runEditor([&](Editor& e) {
        e.press(IDC_AP_LOAD);
        head.clearRequests();

        answerMessage(MsgResult::Cancel);
        e.press(IDC_AP_SET);
        EXPECT_TRUE(requests().empty());

        e.press(IDC_AP_SET);
        EXPECT_TRUE(requests().empty()) << "not even lines 1 and 2 are written";
        ASSERT_EQ(messages().size(), 3u);
        EXPECT_EQ(messages()[2].text, "LINE 3: INPUT SPEED!");
        EXPECT_EQ(messages()[2].caption, "AUTO PILOT");
        EXPECT_EQ(e.line(3), QStringList({"05", "00", "00"}));

        // Once the operator gives line 3 a speed the program is stored.
        e.enter(3, 3);
        e.type("2");
        e.press(IDC_AP_SET);
        Bytes expected = table;
        expected[8] = 2;
        EXPECT_EQ(requests(), (std::vector<Bytes>{Store(expected), kEepBurn}));
        EXPECT_EQ(messages().back().text, "SET AUTO PILOT COMPLETE.");
    });
    EXPECT_EQ(head.commitCount(), 1);
}

TEST_F(ApDlgTest, DeleteMovesTheLinesBelowUp) {
    const Bytes table = NumberedTable();
    const QStringList loaded = LinesOf(table);
    // A line in the middle, the last one, which has nothing below it to move up, and the first,
    // which moves all the others.
    for (const int line : {5, 16, 1}) {
        SCOPED_TRACE("line " + std::to_string(line));
        // Each pass ends with a SET that stores the shortened table, so the full one has to be put
        // back.
        head.setMemory(kTable, table);
        runEditor([&](Editor& e) {
            e.press(IDC_AP_LOAD);
            e.enter(line, 2);
            head.clearRequests();

            answerMessage(MsgResult::Cancel);
            e.press(IDC_AP_DELETE);
            EXPECT_EQ(e.lines(), loaded);

            // Messages pile up over the passes and the cancelled question, so the new one is found
            // by its position.
            const size_t shown = messages().size();
            e.press(IDC_AP_DELETE);
            ASSERT_EQ(messages().size(), shown + 1);
            EXPECT_EQ(messages()[shown].text, "DELETE 1 LINE. ARE YOU OK?");
            EXPECT_EQ(messages()[shown].caption, "DELETE");
            EXPECT_EQ(messages()[shown].buttons, MsgButtons::OkCancel);

            QStringList expected = loaded;
            expected.removeAt(line - 1);
            expected << "00,00,00";
            EXPECT_EQ(e.lines(), expected);
            EXPECT_TRUE(requests().empty()) << "DELETE only changes the grid";

            e.press(IDC_AP_SET);
            Bytes stored = table;
            stored.erase(stored.begin() + 3 * (line - 1), stored.begin() + 3 * line);
            stored.resize(stored.size() + 3, 0);
            EXPECT_EQ(requests(), (std::vector<Bytes>{Store(stored), kEepBurn}));
        });
        // runEditor connects at the start of every pass, so the link is closed first.
        click(IDC_DISCONNECT);
    }
}

TEST_F(ApDlgTest, FailedLoadKeepsTheGridAndSetDisabled) {
    head.setMemory(kTable, NumberedTable());
    runEditor([this](Editor& e) {
        head.injectFault({FaultKind::BadStatus, 1, 1});
        e.press(IDC_AP_LOAD);
        ASSERT_EQ(messages().size(), 1u);
        EXPECT_EQ(messages()[0].text, "COMMUNICATION ERROR!");
        EXPECT_EQ(messages()[0].caption, "AUTO PILOT");
        EXPECT_EQ(e.line(1), QStringList({"", "", ""}));
        EXPECT_FALSE(e.button(IDC_AP_SET)->isEnabled()) << "SET would store an empty program";
        EXPECT_FALSE(e.button(IDC_AP_DELETE)->isEnabled());
        // A failed first LOAD leaves the grid as locked as before it: the cell can be clicked but
        // does not take the digit.
        e.enter(2, 2);
        e.type("5");
        EXPECT_EQ(e.text(2, 2), "");

        // A loaded and edited program survives a reload that fails.
        e.press(IDC_AP_LOAD);
        e.enter(2, 2);
        e.type("5");
        const QStringList edited = e.lines();
        head.injectFault({FaultKind::Silent, 8});
        e.press(IDC_AP_LOAD);
        EXPECT_EQ(messages().back().text, "COMMUNICATION ERROR!");
        EXPECT_EQ(e.lines(), edited);
        EXPECT_TRUE(e.button(IDC_AP_SET)->isEnabled());
    });
    // No SET was pressed, so neither the failed loads nor the edits may have committed anything.
    EXPECT_EQ(head.commitCount(), 0);
}

TEST_F(ApDlgTest, FailedSetIsReportedAndNeverCommitted) {
    const Bytes table = NumberedTable();
    for (const size_t failing : {0, 1}) {
        SCOPED_TRACE(failing == 0 ? "write fails" : "commit fails");
        head.setMemory(kTable, table);
        runEditor([&](Editor& e) {
            e.press(IDC_AP_LOAD);
            e.enter(1, 2);
            e.type("9");
            head.clearRequests();
            if (failing == 1) {
                // Faults are used up in the order they were injected. The delay takes the table
                // write, which still succeeds, and the bad status then falls on the commit.
                head.injectFault({FaultKind::Delay});
            }
            head.injectFault({FaultKind::BadStatus, 1, 1});

            e.press(IDC_AP_SET);

            // A failed write stops SET before the burn, leaving one request; a failed burn leaves
            // two.
            EXPECT_EQ(requests().size(), failing + 1);
            EXPECT_EQ(messages().back().text, "COMMUNICATION ERROR!");
            EXPECT_EQ(messages().back().caption, "AUTO PILOT");
        });
        EXPECT_EQ(head.commitCount(), 0);
        EXPECT_EQ(head.committedMemory(kTable, 48), table);
        click(IDC_DISCONNECT);
    }
}
