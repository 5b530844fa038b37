// The windows that wait for the operator's answer. Every box and modal dialog runs a nested event
// loop, and nested loops unwind last-in-first-out: a question opened on one window while another
// window's question is open would hold the first operation back until the second is answered,
// and carry it out in the middle of the second. So while a box or dialog is open, a question or
// dialog of any other window is refused with a short notice; the box's own window may still ask.
#pragma once

class QDialog;
class QWidget;

// The text of the notice that refuses a question.
inline constexpr char kAnswerPendingText[] = "ANOTHER WINDOW IS WAITING FOR AN ANSWER.";

// Marks `box` (null for a box that a test script answers) as waiting for its answer while the
// object lives.
class CPendingAnswer {
  public:
    explicit CPendingAnswer(const QDialog* box);
    ~CPendingAnswer();
    CPendingAnswer(const CPendingAnswer&) = delete;
    CPendingAnswer& operator=(const CPendingAnswer&) = delete;
};

// True when a box or dialog that `parent`'s window did not open waits for its answer; a new
// question of `parent` must then not open.
bool AnotherWindowWaits(QWidget* parent);
