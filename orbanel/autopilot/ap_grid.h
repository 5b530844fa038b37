// The auto pilot editor's grid: a table whose first row and first column are fixed headings,
// with one current cell that the operator moves with the mouse or the arrow keys. It announces
// every change of the current cell (EnterCell) and the editing keys pressed on it (KeyDown);
// it never edits a cell by itself.
#pragma once

#include <QTableWidget>

// Key codes KeyDown reports.
enum : short {
    kKeyBackspace = 0x08,
    kKeyDelete = 0x2E,
    kKeyDigit0 = 0x30,   // to 0x39
    kKeyNumpad0 = 0x60,  // to 0x69
};

class CApGrid : public QTableWidget {
    Q_OBJECT

  public:
    // `rows` by `cols` cells including the fixed heading row and row-number column. The first
    // data cell is current, as nothing has been entered yet.
    CApGrid(int rows, int cols, QWidget* parent);

    int Row() const { return currentRow(); }
    int Col() const { return currentColumn(); }
    // Each makes another cell current and so raises EnterCell when the cell changes.
    void SetRow(int row);
    void SetCol(int col);

    // Set after the headings: a column is never narrower than its fixed texts.
    void SetColWidth(int col, int twips);
    void SetColAlignment(int col, Qt::Alignment alignment);
    QString TextMatrix(int row, int col) const;
    void SetTextMatrix(int row, int col, const QString& text);

  signals:
    void EnterCell();
    // `keyCode` is one of the codes above; `shift` holds 1 for Shift, 2 for Ctrl, 4 for Alt.
    void KeyDown(short* keyCode, short shift);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    // Typing belongs to the editor: a digit must not jump to a cell that starts with it.
    void keyboardSearch(const QString&) override {}

  private:
    // Shows every cell without scrolling, so the fixed row and column stay in view.
    void FitToCells();
    bool IsFixed(int row, int col) const { return row == 0 || col == 0; }
};
