// Qt versions of the message boxes, the help viewer and the process services.
#pragma once

#include "platform/Services.h"

#include <QPointer>
#include <QString>

class QTextBrowser;
class QWidget;

namespace qtv {

class QtMessageBoxes : public plat::MessageBoxes {
  public:
    plat::MsgAnswer show(const std::string& text, const std::string& title,
                         plat::MsgButtons b) override;
    QWidget* parent = nullptr;
};

// Shows the help file (HTML under the game's help file name) in a window of the program.
class QtHelpViewer : public plat::HelpViewer {
  public:
    ~QtHelpViewer() override;
    void winHelp(const std::string& file, int command, int data) override;
    QWidget* window() const;

  private:
    QPointer<QWidget> window_;
    QTextBrowser* browser_ = nullptr;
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

// The folder that holds the program's sounds and help: next to the binary in a build
// tree, the installed data folder otherwise.
QString FindDataFolder();

} // namespace qtv
