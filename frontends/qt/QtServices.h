// Qt versions of the message boxes, the help viewer and the process services.
#pragma once

#include "platform/Services.h"

#include <QPointer>
#include <QString>

#include <functional>

class QTextBrowser;
class QWidget;

namespace qtv {

// The folder that holds the program's sounds and help, and why it cannot be used (empty when
// it can): QUENDLE2_DATA_DIR when set; otherwise next to the binary in a build tree, beside
// an installed binary, or the folder the build was configured to install to.
struct DataFolder {
    QString path;    // the folder found, or the folders looked for when none exists
    QString problem; // "missing", "permission denied", ...
};
class QtMessageBoxes : public plat::MessageBoxes {
  public:
    plat::MsgAnswer show(const std::string& text, const std::string& title,
                         plat::MsgButtons b) override;
    QWidget* parent = nullptr;
    // Runs when the box is answered, before the handler that asked goes on: the app brings
    // the timer queue to the present, so a timer the handler enables then counts from the
    // answer, not from the last tick before it.
    std::function<void()> afterAnswer;
};

// Shows the help file (HTML under the game's help file name) in a window of the program.
class QtHelpViewer : public plat::HelpViewer {
  public:
    ~QtHelpViewer() override;
    void winHelp(const std::string& file, int command, int data) override;
    QWidget* window() const;
    // Without a usable data folder the help names where it looked and why it failed.
    void setDataFolder(const DataFolder& f) { data_ = f; }
    // The game window the help belongs to: the desktop places the help as it places any
    // program's secondary window (on Wayland a program cannot place its windows itself).
    QPointer<QWidget> parent;
    // Runs each time the help is shown (the player reads it rather than plays).
    std::function<void()> onShown;
    // The players' keys as the help shows them (in place of "<!--keys-->" in the file).
    std::function<QString()> keys;

  private:
    QPointer<QWidget> window_;
    QTextBrowser* browser_ = nullptr;
    DataFolder data_;
};

class QtProcess : public plat::Process {
  public:
    explicit QtProcess(QString dataDir) : dataDir_(std::move(dataDir)) {}
    void makeProgramFolderCurrent() override;
    void end() override;
    bool ended() const { return ended_; }

  private:
    QString dataDir_;
    bool ended_ = false;
};

DataFolder FindDataFolder();

} // namespace qtv
