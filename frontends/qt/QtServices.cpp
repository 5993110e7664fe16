#include "frontends/qt/QtServices.h"

#include "frontends/qt/Language.h"
#include "frontends/qt/Widgets.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace qtv {

plat::MsgAnswer QtMessageBoxes::show(const std::string& text, const std::string& title,
                                     plat::MsgButtons b) {
    QMessageBox box(b == plat::MsgButtons::Ok ? QMessageBox::Warning : QMessageBox::Question,
                    Tr(title), Tr(text), QMessageBox::NoButton, parent);
    QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    QPushButton* cancel = nullptr;
    if (b == plat::MsgButtons::OkCancel)
        cancel = box.addButton(Tr("キャンセル"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(cancel ? static_cast<QAbstractButton*>(cancel) : ok);
    box.exec();
    if (afterAnswer)
        afterAnswer();
    return box.clickedButton() == ok ? plat::MsgAnswer::Ok : plat::MsgAnswer::Cancel;
}

namespace {

// Room left around the help window for the desktop's frame and title bar.
constexpr int kFrameRoom = 24;

// Why a file could not be opened, in the help window's words.
QString FileProblem(const QFile& f) {
    if (!QFileInfo::exists(f.fileName()))
        return Tr("ファイルがありません (missing)");
    if (f.error() == QFileDevice::OpenError && !QFileInfo(f.fileName()).isReadable())
        return Tr("読む権限がありません (permission denied)");
    return f.errorString();
}

} // namespace

QtHelpViewer::~QtHelpViewer() {
    delete window_.data();
}

QWidget* QtHelpViewer::window() const {
    return window_.data();
}

void QtHelpViewer::winHelp(const std::string& file, int command, int) {
    if (command == HELP_QUIT) {
        if (window_)
            window_->close();
        return;
    }
    if (command != HELP_CONTENTS)
        return;
    if (!window_) {
        // Over the game window, which it belongs to; it may be made as large as the screen.
        auto* w = new QWidget(parent, kSecondaryWindow | Qt::WindowMaximizeButtonHint);
        w->setAttribute(Qt::WA_QuitOnClose, false);
        w->setWindowTitle(Tr("Quendle 2 ヘルプ"));
        // As designed, but never larger than the screen's free area (a scaled window would
        // be twice as tall); the title bar is left room too.
        QSize size(560, 620);
        const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
        if (screen) {
            const QRect free = screen->availableGeometry();
            QSize room(kFrameRoom, kFrameRoom * 2);
            // Wayland tells a program neither its panels nor where its window goes: room for
            // a panel too, so that the help's bottom stays on the screen wherever it lands.
            if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
                room += QSize(0, std::max(kFrameRoom * 2, free.height() / 10));
            size = size.boundedTo(free.size() - room);
        }
        w->resize(size);
        auto* lay = new QVBoxLayout(w);
        lay->setContentsMargins(0, 0, 0, 0);
        browser_ = new QTextBrowser(w);
        browser_->setOpenExternalLinks(false);
        lay->addWidget(browser_);
        // Escape and Ctrl+W close it, as they close help windows on the desktop.
        for (const QKeySequence& k :
             {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
            auto* close = new QShortcut(k, w);
            QObject::connect(close, &QShortcut::activated, w, &QWidget::close);
        }
        window_ = w;
    }
    QString name = QString::fromStdString(file);
    // The help of the chosen language: "zqhelp.en.hlp" beside "zqhelp.hlp" for English.
    if (CurrentLanguage() == Language::English && name.endsWith(QStringLiteral(".hlp")))
        name = name.chopped(4) + QStringLiteral(".en.hlp");
    QString reason;
    if (!data_.problem.isEmpty()) {
        reason = Tr("データフォルダ %1 を使えません (%2)").arg(data_.path, data_.problem);
        name = QDir(data_.path).filePath(name);
    } else {
        QFile f(name);
        if (f.open(QIODevice::ReadOnly)) {
            QString html = QString::fromUtf8(f.readAll());
            if (keys)
                html.replace(QStringLiteral("<!--keys-->"), keys());
            browser_->setHtml(html);
        } else {
            reason = FileProblem(f);
            name = QFileInfo(name).absoluteFilePath();
        }
    }
    if (!reason.isEmpty())
        browser_->setHtml(
            QStringLiteral("<h2>%1</h2><p>%2</p><p>%3</p>")
                .arg(Tr("ヘルプ"),
                     Tr("ヘルプファイル「%1」を開けません。").arg(name).toHtmlEscaped(),
                     reason.toHtmlEscaped()));
    window_->show();
    if (onShown)
        onShown();
    // Kept inside the free area wherever the desktop places it.
    if (const QScreen* screen = window_->screen()) {
        const QRect free = screen->availableGeometry();
        const QRect frame = window_->frameGeometry();
        if (!free.contains(frame))
            window_->move(
                std::clamp(frame.x(), free.x(),
                           std::max(free.x(), free.x() + free.width() - frame.width())),
                std::clamp(frame.y(), free.y(),
                           std::max(free.y(), free.y() + free.height() - frame.height())));
    }
    window_->raise();
    window_->activateWindow();
}

void QtProcess::makeProgramFolderCurrent() {
    if (!dataDir_.isEmpty())
        QDir::setCurrent(dataDir_);
}

void QtProcess::end() {
    if (ended_)
        return;
    ended_ = true;
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
    QCoreApplication::exit(0);
}

DataFolder FindDataFolder() {
    QStringList candidates;
    QByteArray chosen = qgetenv("QUENDLE2_DATA_DIR");
    if (!chosen.isEmpty()) {
        candidates << QString::fromLocal8Bit(chosen);
    } else {
        QString exeDir = QCoreApplication::applicationDirPath();
        candidates << exeDir + QStringLiteral("/data")
                   << exeDir + QStringLiteral("/../share/quendle2")
                   << QStringLiteral(QUENDLE2_DATA_DIR);
    }
    QStringList looked;
    for (const QString& c : candidates) {
        QString dir = QDir::cleanPath(QDir(c).absolutePath());
        if (looked.contains(dir))
            continue;
        looked << dir;
        QFileInfo info(dir);
        if (!info.exists())
            continue;
        if (!info.isDir())
            return {dir, QStringLiteral("not a folder")};
        QByteArray local = QFile::encodeName(dir);
        if (::access(local.constData(), R_OK | X_OK) != 0)
            return {dir, errno == EACCES ? QStringLiteral("permission denied")
                                         : QString::fromLocal8Bit(std::strerror(errno))};
        return {dir, QString()};
    }
    return {looked.join(QStringLiteral(" or ")), QStringLiteral("missing")};
}

} // namespace qtv
