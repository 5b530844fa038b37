// An IPv4 address entry of four number fields (0 to 255). A blank field reads as 0.
#pragma once

#include <QWidget>

#include <array>
#include <cstdint>

class QLineEdit;

class CIpAddressCtrl : public QWidget {
    Q_OBJECT

  public:
    explicit CIpAddressCtrl(QWidget* parent);

    // The address as a number, first field in the most significant byte.
    void SetAddress(uint32_t address);
    uint32_t Address() const;
    std::array<int, 4> Fields() const;
    QLineEdit* Field(int index) const { return m_field[static_cast<size_t>(index)]; }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::array<QLineEdit*, 4> m_field{};
};
