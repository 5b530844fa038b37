/*
 * Makes a QTableWidget into a grid of fixed size whose first row and column serve as headings. The
 * constructor gives every cell an item, which the text and alignment methods rely on without
 * checking. Changes of the current cell are passed on as EnterCell, and digits, Delete and
 * Backspace as KeyDown; the cell text itself changes only when the owner calls SetTextMatrix. Each
 * change of a column width fits the widget to its cells again.
 */
#include "autopilot/ap_grid.h"

#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>
#include <optional>

namespace {

constexpr int kTwipsPerInch = 1440;
// Room left and right of a cell's text, as the item view draws it.
constexpr int kTextMargin = 6;

// Qt gives both digit rows the same key and tells them apart by the keypad modifier: 5 becomes
// 0x35 on the main row and 0x65 on the keypad. Other keys give nothing, so no KeyDown is raised
// for them.
std::optional<short> KeyCodeOf(const QKeyEvent& event) {
    const int key = event.key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9) {
        const int base = event.modifiers().testFlag(Qt::KeypadModifier) ? kKeyNumpad0 : kKeyDigit0;
        return static_cast<short>(base + (key - Qt::Key_0));
    }
    if (key == Qt::Key_Delete) {
        return kKeyDelete;
    }
    if (key == Qt::Key_Backspace) {
        return kKeyBackspace;
    }
    return std::nullopt;
}

short ShiftState(Qt::KeyboardModifiers modifiers) {
    return static_cast<short>((modifiers.testFlag(Qt::ShiftModifier) ? 1 : 0) |
                              (modifiers.testFlag(Qt::ControlModifier) ? 2 : 0) |
                              (modifiers.testFlag(Qt::AltModifier) ? 4 : 0));
}

}  // namespace

CApGrid::CApGrid(int rows, int cols, QWidget* parent) : QTableWidget(rows, cols, parent) {
    QFont gridFont = font();
    gridFont.setPointSizeF(8.25);
    setFont(gridFont);

    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Lowered first, so the style's own minimum cannot make the rows taller than the height set
    // next.
    verticalHeader()->setMinimumSectionSize(1);
    // At least 16 pixels, more for a taller font: a font height of 14 gives 18.
    verticalHeader()->setDefaultSectionSize(std::max(16, fontMetrics().height() + 4));
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab leaves the grid for the next control instead of walking through the cells.
    setTabKeyNavigation(false);

    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            auto* item = new QTableWidgetItem;
            if (IsFixed(row, col)) {
                // A disabled cell can never become current; painted as a heading, not greyed.
                item->setFlags(Qt::NoItemFlags);
                item->setBackground(palette().button());
                item->setForeground(palette().buttonText());
            }
            setItem(row, col, item);
        }
    }
    FitToCells();
    // Done before the connection below, so the initial cell raises no EnterCell.
    setCurrentCell(1, 1);

    connect(this, &QTableWidget::currentCellChanged, this, [this](int row, int col, int, int) {
        // Having no current cell is reported as -1, and that must not reach the owner as an entry.
        if (row >= 0 && col >= 0 && !IsFixed(row, col)) {
            emit EnterCell();
        }
    });
}

// Keeps the column, as SetCol keeps the row. Changing both therefore passes through a cell in
// between and can raise EnterCell twice.
void CApGrid::SetRow(int row) {
    setCurrentCell(row, currentColumn());
}

void CApGrid::SetCol(int col) {
    setCurrentCell(currentRow(), col);
}

// A twip is 1/1440 inch, so 1000 twips at 96 dpi give 67 pixels. A heading 70 pixels wide needs 82
// with its margins and would win.
void CApGrid::SetColWidth(int col, int twips) {
    // The widths were chosen for a narrower font than this platform may have: a heading is
    // widened to fit rather than cut.
    int width = qRound(twips * logicalDpiX() / double(kTwipsPerInch));
    for (int row = 0; row < rowCount(); ++row) {
        if (IsFixed(row, col)) {
            width = std::max(
                width, fontMetrics().horizontalAdvance(TextMatrix(row, col)) + 2 * kTextMargin);
        }
    }
    horizontalHeader()->resizeSection(col, width);
    FitToCells();
}

void CApGrid::SetColAlignment(int col, Qt::Alignment alignment) {
    for (int row = 0; row < rowCount(); ++row) {
        item(row, col)->setTextAlignment(alignment);
    }
}

QString CApGrid::TextMatrix(int row, int col) const {
    return item(row, col)->text();
}

void CApGrid::SetTextMatrix(int row, int col, const QString& text) {
    item(row, col)->setText(text);
}

// The owner hears of the key first; the base class then still gets it, which keeps the arrow keys
// working. A change the owner makes to the key code is not read back.
void CApGrid::keyPressEvent(QKeyEvent* event) {
    if (const std::optional<short> code = KeyCodeOf(*event)) {
        short keyCode = *code;
        emit KeyDown(&keyCode, ShiftState(event->modifiers()));
    }
    QTableWidget::keyPressEvent(event);
}

// Adds the frame on both sides to the sum of all columns and rows.
void CApGrid::FitToCells() {
    int width = 2 * frameWidth();
    for (int col = 0; col < columnCount(); ++col) {
        width += columnWidth(col);
    }
    int height = 2 * frameWidth();
    for (int row = 0; row < rowCount(); ++row) {
        height += rowHeight(row);
    }
    setFixedSize(width, height);
}
