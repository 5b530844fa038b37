// The NETWORK page: the head's own IP address, subnet mask and default gateway, which it takes
// up on its next start. Hidden controls set the head's MAC address from its unit number.
#pragma once

#include "settings/property_page.h"

#include <array>
#include <cstdint>

class QLineEdit;
class CIpAddressCtrl;

enum : int {
    IDC_NETWORK_SET = 1029,
    IDC_NETWORK_IP_ADDRESS = 1038,
    IDC_NETWORK_SUBNET_MASK = 1039,
    IDC_NETWORK_GATEWAY = 1040,
    IDC_NETWORK_UNIT_NUMBER = 1060,
    IDC_NETWORK_SET_MAC = 1061,
    IDC_NETWORK_UNIT_LABEL = 1062,
};

// The first three octets of every head's MAC address. Locally administered (bit 1 of the first
// octet set) and unicast, so it can never collide with a manufacturer's assigned block.
inline constexpr std::array<uint8_t, 3> kMacVendorPrefix{0x02, 0x4F, 0x42};

// The MAC address of the head with `unitNumber`: the prefix, 0x01, then the number's low 12 bits.
std::array<uint8_t, 6> MacAddressForUnit(uint32_t unitNumber);

class CNetworkPpg : public CPropertyPage {
    Q_OBJECT

  public:
    CNetworkPpg();

  protected:
    void CreateControls() override;
    void OnInitDialog() override;

  private:
    void OnSet();
    void OnSetMac();

    // IP address, subnet mask, default gateway: the order of the block in the head.
    std::array<CIpAddressCtrl*, 3> m_pAddress{};
    QLineEdit* m_pUnitNumber = nullptr;
};
