/*
 * Shows the head's three addresses and writes them back as one block, and separately builds a MAC
 * address from a unit number. The position in m_pAddress ties everything together: it selects the
 * caption, the control identifier and the four bytes within the block. Reading and writing must
 * therefore keep the same order.
 */
#include "settings/network_ppg.h"

#include "common/control_id.h"
#include "common/decimal_text.h"
#include "common/dialog_units.h"
#include "common/ip_address_ctrl.h"
#include "common/message_box.h"
#include "common/param_memory.h"
#include "settings/digit_edit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace {

constexpr int kAddressBytes = 4;

}  // namespace

// Only 12 bits of the number are used: 300 (0x12C) ends in 0x01, 0x2C, and so does 4396 (0x112C).
// Numbers that differ by a multiple of 4096 thus share an address.
std::array<uint8_t, 6> MacAddressForUnit(uint32_t unitNumber) {
    return {kMacVendorPrefix[0],
            kMacVendorPrefix[1],
            kMacVendorPrefix[2],
            0x01,
            static_cast<uint8_t>((unitNumber >> 8) & 0x0F),
            static_cast<uint8_t>(unitNumber & 0xFF)};
}

CNetworkPpg::CNetworkPpg() : CPropertyPage(106, QStringLiteral("NETWORK")) {}

void CNetworkPpg::CreateControls() {
    auto* layout = new QGridLayout(this);
    constexpr std::array<const char*, 3> kNames{"IP ADDRESS", "SUBNET MASK", "DEFAULT GATEWAY"};
    constexpr std::array<int, 3> kIds{IDC_NETWORK_IP_ADDRESS, IDC_NETWORK_SUBNET_MASK,
                                      IDC_NETWORK_GATEWAY};
    // The names and identifiers are matched by index, so a change of order here must be made in
    // both arrays and in the head's block.
    for (size_t i = 0; i < m_pAddress.size(); ++i) {
        const int row = static_cast<int>(i);
        layout->addWidget(new QLabel(QString::fromLatin1(kNames[i]), this), row, 0);
        auto* address = new CIpAddressCtrl(this);
        SetControlId(address, kIds[i]);
        address->setFixedWidth(DluX(this, 103));
        layout->addWidget(address, row, 1);
        m_pAddress[i] = address;
    }
    auto* set = AddPushButton(this, IDC_NETWORK_SET, QStringLiteral("SET"));
    layout->addWidget(set, 3, 1, Qt::AlignRight);

    // The MAC address is set once per head at the factory: these controls are never shown.
    auto* macRow = new QHBoxLayout;
    m_pUnitNumber = CreateDigitEdit(this, IDC_NETWORK_UNIT_NUMBER);
    auto* unitLabel = new QLabel(QStringLiteral("号機"), this);
    SetControlId(unitLabel, IDC_NETWORK_UNIT_LABEL);
    auto* setMac = AddPushButton(this, IDC_NETWORK_SET_MAC, QStringLiteral("SET MAC"));
    // Hidden widgets take no room in a Qt layout, so the row closes up although the controls exist
    // and stay connected.
    for (QWidget* hidden : std::initializer_list<QWidget*>{m_pUnitNumber, unitLabel, setMac}) {
        hidden->hide();
        macRow->addWidget(hidden);
    }
    layout->addLayout(macRow, 4, 0, 1, 2);
    // The empty row 5 takes up all spare height and keeps the fields together at the top.
    layout->setRowStretch(5, 1);

    connect(set, &QPushButton::clicked, this, &CNetworkPpg::OnSet);
    connect(setMac, &QPushButton::clicked, this, &CNetworkPpg::OnSetMac);
}

void CNetworkPpg::OnInitDialog() {
    // Fields stay blank when the head did not send its block: a blank field is no address.
    const MemRead block = ReadRegion(kNetworkBlock);
    if (!block.ok()) {
        return;
    }
    for (size_t i = 0; i < m_pAddress.size(); ++i) {
        // Address i starts at byte 4 * i, so the gateway (i = 2) is bytes 8 to 11, and the block
        // must hold at least 12 bytes.
        const auto bytes =
            std::span<const uint8_t>(block.bytes).subspan(i * kAddressBytes, kAddressBytes);
        m_pAddress[i]->SetAddress(DecodeUnsigned(bytes));
    }
}

// Sends all three addresses even if only one was edited. The bytes follow the order of the fields
// on screen, first field first.
void CNetworkPpg::OnSet() {
    if (RefusedWhileAnotherWaits(this)) {
        return;
    }
    MemBytes block;
    for (const CIpAddressCtrl* address : m_pAddress) {
        for (int field : address->Fields()) {
            block.push_back(static_cast<uint8_t>(field));
        }
    }
    const int result = MemWrite().Bytes(kNetworkBlock, block).Commit();
    ShowOutcome(this, result, QStringLiteral("SET NETWORK INFORMATION.\nPLEASE RESTART SYSTEM."));
}

void CNetworkPpg::OnSetMac() {
    if (RefusedWhileAnotherWaits(this)) {
        return;
    }
    // Unlike the range field, this one is read with the Digits form. If no number results, the
    // operator is asked for one and nothing is written.
    const auto unitNumber = ReadDecimal(m_pUnitNumber->text().left(255), DecimalForm::Digits);
    if (!unitNumber) {
        ShowMessage(this, QStringLiteral("INPUT MAC VALUE"));
        return;
    }
    // Only the low 12 bits reach the head, whatever the length of the number.
    const auto mac = MacAddressForUnit(unitNumber->LowBits(12));
    const int result = MemWrite().Bytes(kMacAddress, mac).Commit();
    ShowOutcome(this, result, QStringLiteral("SET MAC ADDRESS."));
}
