#include "common/pending_answer.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace {

struct Pending {
    const CPendingAnswer* mark;
    QPointer<const QDialog> box;
    bool scripted;  // answered by a test script: no window of its own
};

// Opened in this order; only the interface thread opens boxes.
std::vector<Pending>& Stack() {
    static std::vector<Pending> stack;
    return stack;
}

}  // namespace

CPendingAnswer::CPendingAnswer(const QDialog* box) {
    Stack().push_back({this, box, box == nullptr});
}

CPendingAnswer::~CPendingAnswer() {
    auto& stack = Stack();
    stack.erase(std::remove_if(stack.begin(), stack.end(),
                               [this](const Pending& p) { return p.mark == this; }),
                stack.end());
}

bool AnotherWindowWaits(QWidget* parent) {
    const auto& stack = Stack();
    if (stack.empty()) {
        return false;
    }
    // Only the box on top takes input: a question from it (a dialog's own box) nests as it must.
    const Pending& top = stack.back();
    const QWidget* window = parent != nullptr ? parent->window() : nullptr;
    return top.scripted || top.box == nullptr || window != top.box.data();
}
