/*
 * Decides which keys may carry a move and converts keys and moves to text. KeyName and KeyOfName
 * form a pair in Qt's portable spelling, which does not vary with the language, while KeysHtml
 * uses the native spelling for reading. KeyOfName passes its result through Bindable, so a name
 * cannot bring in a key that is barred.
 */
#include "frontends/qt/KeyBindings.h"

#include "frontends/qt/Language.h"

#include <QKeySequence>

namespace qtv {

bool Bindable(int key) {
    if (key == 0 || key == Qt::Key_unknown)
        return false;
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35)
        return false;
    switch (key) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock:
    case Qt::Key_ScrollLock:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Menu:
        return false;
    default:
        return true;
    }
}

QString KeyName(int key) {
    return QKeySequence(key).toString(QKeySequence::PortableText);
}

std::optional<int> KeyOfName(const QString& name) {
    const QKeySequence s = QKeySequence::fromString(name, QKeySequence::PortableText);
    // Refuses an empty name, a sequence such as "A, B" and a combination such as "Shift+A". The
    // count is tested first because s[0] needs an entry.
    if (s.count() != 1 || s[0].keyboardModifiers() != Qt::NoModifier)
        return std::nullopt;
    const int key = s[0].key();
    // A name can be well formed and still be barred: "F5" parses but ends here.
    if (!Bindable(key))
        return std::nullopt;
    return key;
}

QString MoveName(Move m) {
    switch (m) {
    case Move::WhiteLeft:
        return Tr("白: 左へ");
    case Move::WhiteRight:
        return Tr("白: 右へ");
    case Move::WhitePush:
        return Tr("白: 押す (速い球・スマッシュ)");
    case Move::WhiteDrawBack:
        return Tr("白: 引く (ためる)");
    case Move::RedLeft:
        return Tr("赤: 左へ");
    case Move::RedRight:
        return Tr("赤: 右へ");
    case Move::RedPush:
        return Tr("赤: 押す (速い球・スマッシュ)");
    case Move::RedDrawBack:
        return Tr("赤: 引く (ためる)");
    }
    // Reached only by a value outside the enum.
    return {};
}

QString KeysHtml(const KeyBindings& b) {
    QString rows;
    // Takes the row number as both the Move and the index into keys, so the enum has to run from 0
    // without gaps.
    for (int m = 0; m < kMoves; ++m)
        rows += QStringLiteral("<tr><td>%1</td><td>%2</td></tr>")
                    .arg(MoveName(static_cast<Move>(m)).toHtmlEscaped(),
                         QKeySequence(b.keys[static_cast<std::size_t>(m)])
                             .toString(QKeySequence::NativeText)
                             .toHtmlEscaped());
    return QStringLiteral("<p>%1</p><table border=\"1\" cellpadding=\"3\">%2</table>")
        .arg(Tr("いまのキー (設定 → キー設定… で変えられます。テンキーはいつでも白を動かします):")
                 .toHtmlEscaped(),
             rows);
}

} // namespace qtv
