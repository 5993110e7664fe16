/*
 * Shows one button per move and lets the player change a working copy of the bindings. A clicked
 * KeyButton grabs the keyboard, waits for an acceptable key and passes it to its callback, which
 * edits the copy and redraws every button. The copy is returned only when the dialog is accepted.
 */
#include "frontends/qt/KeysDialog.h"

#include "frontends/qt/Language.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>

namespace qtv {

namespace {

// A move's key: pressed, it waits for the next key (Escape: as it was).
class KeyButton : public QPushButton {
  public:
    KeyButton(QWidget* parent, std::function<void(int)> chosen)
        : QPushButton(parent), chosen_(std::move(chosen)) {
        connect(this, &QPushButton::clicked, this, [this] {
            waiting_ = true;
            setText(Tr("キーを押してください…"));
            // The grab brings keys here that the dialog would otherwise take, such as Escape. Each
            // way out of waiting has to release it.
            grabKeyboard();
        });
    }
    // Also ends the waiting state and remembers the key, which is what a cancelled wait shows
    // again.
    void showKey(int key) {
        key_ = key;
        waiting_ = false;
        setText(QKeySequence(key).toString(QKeySequence::NativeText));
    }
    bool waiting() const { return waiting_; }

  protected:
    void keyPressEvent(QKeyEvent* e) override {
        if (!waiting_) {
            QPushButton::keyPressEvent(e);
            return;
        }
        const int key = e->key();
        if (key == Qt::Key_Escape) {
            releaseKeyboard();
            showKey(key_);
            return;
        }
        // Keypad keys arrive with a modifier of their own and so fail the second test. The grab
        // stays on, and the button goes on waiting.
        if (!Bindable(key) || e->modifiers() != Qt::NoModifier)
            return; // kept for the window, or the keypad's (it plays white): wait for another
        releaseKeyboard();
        waiting_ = false;
        chosen_(key);
    }
    // A wait ends when the focus goes elsewhere; otherwise the grab would keep taking keys meant
    // for another widget.
    void focusOutEvent(QFocusEvent* e) override {
        if (waiting_) {
            releaseKeyboard();
            showKey(key_);
        }
        QPushButton::focusOutEvent(e);
    }

  private:
    std::function<void(int)> chosen_;
    int key_ = 0;
    bool waiting_ = false;
};

} // namespace

std::optional<KeyBindings> AskKeys(QWidget* parent, const KeyBindings& now) {
    QDialog d(parent);
    d.setObjectName(QStringLiteral("keysDialog"));
    d.setWindowTitle(Tr("キー設定"));
    auto* layout = new QVBoxLayout(&d);
    auto* intro = new QLabel(Tr("動きを選んで、使いたいキーを押してください。テンキーはいつでも白を"
                                "動かします。"),
                             &d);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* grid = new QGridLayout;
    layout->addLayout(grid);
    KeyBindings b = now;
    std::array<KeyButton*, kMoves> buttons{};
    const auto showAll = [&] {
        for (int m = 0; m < kMoves; ++m)
            buttons[static_cast<std::size_t>(m)]->showKey(b.keys[static_cast<std::size_t>(m)]);
    };
    for (int m = 0; m < kMoves; ++m) {
        // The move number is captured by value because the loop changes it. The rest is captured
        // by reference, which holds as exec returns before these locals go.
        auto* button = new KeyButton(&d, [&, m](int key) {
            // A key another move has: the two trade keys.
            for (int other = 0; other < kMoves; ++other)
                if (other != m && b.keys[static_cast<std::size_t>(other)] == key)
                    b.keys[static_cast<std::size_t>(other)] = b.keys[static_cast<std::size_t>(m)];
            // Set after the loop, which still needs this move's old key. If white left is on Left
            // and S is chosen, red left gets Left first, then white left gets S.
            b.keys[static_cast<std::size_t>(m)] = key;
            showAll();
        });
        button->setObjectName(QStringLiteral("key%1").arg(m));
        buttons[static_cast<std::size_t>(m)] = button;
        grid->addWidget(new QLabel(MoveName(static_cast<Move>(m)), &d), m, 0);
        grid->addWidget(button, m, 1);
    }
    showAll();
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
    QPushButton* defaults = box->addButton(Tr("標準に戻す(&D)"), QDialogButtonBox::ResetRole);
    defaults->setObjectName(QStringLiteral("defaults"));
    QObject::connect(defaults, &QPushButton::clicked, &d, [&] {
        // Changes only the working copy, so Cancel still discards it.
        b = KeyBindings{};
        showAll();
    });
    QObject::connect(box, &QDialogButtonBox::accepted, &d, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, &d, &QDialog::reject);
    layout->addWidget(box);
    if (d.exec() != QDialog::Accepted)
        return std::nullopt;
    return b;
}

} // namespace qtv
