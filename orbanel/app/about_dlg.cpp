/*
 * Builds the version dialog in its constructor, placing icon, text and OK button in dialog units
 * so that the layout grows with the font; the dialog owns all three as their Qt parent.
 */
#include "app/about_dlg.h"

#include "app/zandor_icon.h"
#include "common/control_id.h"
#include "common/dialog_units.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QString::fromUtf8("バージョン情報 Zandor"));
    // The button ends at 163 by 55 units, leaving 7 to the right and below.
    setFixedSize(DluX(this, 170), DluY(this, 62));

    // A 32-pixel icon for a font of base 7 × 12, grown with the dialog's font as its units are.
    const DialogUnits units(this);
    const int side = std::min(units.PixelX(32), units.PixelY(32));
    auto* icon = new QLabel(this);
    icon->setPixmap(MakeZandorIcon().pixmap(side, side));
    PlaceControl(icon, 14, 14, 21, 20);

    auto* text = new QLabel(QStringLiteral("Zandor, Version 1.0"), this);
    PlaceControl(text, 42, 14, 114, 8);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    SetControlId(ok, 1);
    PlaceControl(ok, 113, 41, 50, 14);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}
