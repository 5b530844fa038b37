// A controller drives at most one head: the panel reads the controller chosen for its head only
// while no other panel reads it, says which head's panel has it, and keeps JOY STICK open for
// another choice.
#include "joystick_fixture.h"

#include "common/head_name.h"
#include "common/private_profile.h"
#include "joystick/joystick_dlg.h"
#include "support/controller_claim.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

namespace {

// Events for `ms` milliseconds: a poll timer that runs would tick meanwhile.
void Idle(int ms) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

}  // namespace

class ControllerChoiceTest : public JoystickTest {
  protected:
    ~ControllerChoiceTest() override { SetHeadName({}); }

    support::ClaimResult claimFor(const std::string& holder) {
        return support::ClaimController(home.runtimeFolder().toStdString(),
                                        (stick.name() + "#1").toStdString(), holder);
    }

    // Opens JOY STICK, picks the controller entry `entry` and presses SET, then EXIT.
    void chooseController(const QString& entry) {
        onModal([entry](QDialog& dialog) {
            auto* box = FindControl<QComboBox>(&dialog, IDC_JOY_CONTROLLER);
            EXPECT_NE(box, nullptr);
            if (box != nullptr) {
                PickEntry(box, box->findText(entry));
                QTest::mouseClick(FindControl<QAbstractButton>(&dialog, IDC_JOY_SET),
                                  Qt::LeftButton);
            }
            dialog.reject();
            return dialog.result();
        });
        click(IDC_JOYSTICK);
    }
};

TEST_F(ControllerChoiceTest, AControllerAnotherHeadsPanelReadsIsRefusedUntilItIsFree) {
    support::ClaimResult other = claimFor("A");
    ASSERT_TRUE(other.claim) << other.error;
    SetHeadName(QStringLiteral("B"));
    connectSerial();
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_EQ(
        messages()[0].text,
        QStringLiteral("CONTROLLER \"%1\" IS IN USE BY THE PANEL OF HEAD A.").arg(stick.name()));
    EXPECT_FALSE(panel().HasJoystick());
    EXPECT_FALSE(panel().JoystickPollTimer().isActive());
    EXPECT_TRUE(control(IDC_JOYSTICK)->isEnabled()) << "the choice can still be changed";
    stick.setAxis(kAxisX, kRightOrDown);
    Idle(150);
    EXPECT_TRUE(requests().empty()) << "a stick that head A's panel reads moved head B";

    // JOY STICK lists the controller; choosing it while head A still has it is refused again.
    chooseController(stick.name());
    ASSERT_EQ(messages().size(), 2u);
    EXPECT_FALSE(panel().HasJoystick());
    EXPECT_EQ(GetPrivateProfileString(QStringLiteral("JOYSTICK B"), QStringLiteral("CONTROLLER"),
                                      {}, home.settingsFile()),
              stick.name());

    // Once head A's panel lets go, the choice is taken and drives head B.
    other.claim.reset();
    chooseController(stick.name());
    EXPECT_EQ(messages().size(), 2u);
    ASSERT_TRUE(panel().HasJoystick());
    ASSERT_TRUE(panel().JoystickPollTimer().isActive());
    stick.setAxis(kAxisX, kCentre);
    Idle(100);
    stick.setAxis(kAxisX, kRightOrDown);
    Idle(150);
    EXPECT_EQ(requests(), std::vector<headsim::Bytes>{ActMotor(0x04, 0x01)});
    // And now head A's panel would be told that head B has it.
    const support::ClaimResult late = claimFor("A");
    EXPECT_TRUE(late.heldElsewhere);
    EXPECT_EQ(late.holder, std::optional<std::string>("B"));
    stick.setAxis(kAxisX, kCentre);
    Idle(100);
}

TEST_F(ControllerChoiceTest, NoneChosenReadsNoControllerAndKeepsJoyStickOpen) {
    home.writeSettings("[JOYSTICK]\nCONTROLLER=\n");
    connectSerial();
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(panel().HasJoystick());
    EXPECT_TRUE(control(IDC_JOYSTICK)->isEnabled());
    // Without a name the panel's choice is the plain section's, and another head's is apart.
    const support::ClaimResult free = claimFor("C");
    EXPECT_TRUE(free.claim) << "a panel that chose none holds the controller";
    QString shown;
    onModal([&shown](QDialog& dialog) {
        shown = FindControl<QComboBox>(&dialog, IDC_JOY_CONTROLLER)->currentText();
        dialog.reject();
        return dialog.result();
    });
    click(IDC_JOYSTICK);
    EXPECT_EQ(shown, QStringLiteral("NONE"));
}

TEST_F(ControllerChoiceTest, WithoutAChoiceTheFirstControllerIsTakenOnlyWhenFree) {
    // The panel without a name finds the first controller taken by head A's panel: it reads
    // nothing, and says so.
    support::ClaimResult other = claimFor("A");
    ASSERT_TRUE(other.claim);
    connectSerial();
    EXPECT_FALSE(panel().HasJoystick());
    ASSERT_EQ(messages().size(), 1u);
    EXPECT_TRUE(messages()[0].text.contains(QStringLiteral("THE PANEL OF HEAD A")));
    endPanel();
    other.claim.reset();
    connectJoystick();
    EXPECT_TRUE(claimFor("A").heldElsewhere);
}
