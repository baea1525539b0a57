#pragma once

#include "../UninstallList.h"

#include <QWidget>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QProgressBar;
class QTimer;

namespace uninstaller {

// How the window talks to the user; tests answer instead of modal boxes and a browser.
struct Dialogs {
    std::function<bool(const QString& text)> ask;      // Yes/No question, true for Yes
    std::function<void(const QString& text)> error;    // error box
    std::function<void(const QString& text)> report;   // the final message
    std::function<void(const QString& url)> openPage;  // the product page at the end
};
Dialogs DefaultDialogs(QWidget* parent);

// The product page opened after a removal.
inline constexpr const char* kProductPage = "https://www.zandoval.example/";

// The uninstaller's window ("Zandoval Uninstall").
class TForm1 : public QWidget {
    Q_OBJECT

public:
    // `programPath`: the running uninstaller's file; its folder is the program folder and its
    // file name decides whether the question is asked. `dataHome`: where the desktop entry
    // lives. Empty `dialogs` members fall back to the real boxes.
    TForm1(const std::string& programPath, const std::string& dataHome, Dialogs dialogs = {});

    // Set when the user declined or the list is unusable: nothing is touched then.
    bool Abort() const { return abort_; }
    // What the last removal could not remove.
    const std::vector<std::string>& Failures() const { return failures_; }

    QLabel* Label30 = nullptr;            // the file being deleted
    QProgressBar* ProgressBar1 = nullptr;
    QTimer* Timer1 = nullptr;

public slots:
    // The removal: runs once, on the first tick after the window is shown.
    void Timer1Timer();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();

    std::string programPath_;
    std::string programDir_;
    std::string dataHome_;
    Dialogs dialogs_;
    bool abort_ = false;
    bool ran_ = false;
    std::vector<UninstallList::Entry> entries_;
    std::vector<std::string> failures_;
};

// The final message: success, or the list of what stayed (at most `maxLines` of it).
QString FinalMessage(const std::vector<std::string>& failures, int maxLines = 15);
// The same, and where the user's own files (`kept`, see KeptFiles) stay: in `folder`.
QString FinalMessage(const std::vector<std::string>& failures, const std::string& folder,
                     const std::vector<std::string>& kept, int maxLines = 15);

}  // namespace uninstaller
