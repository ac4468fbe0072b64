#pragma once

#include <QDialog>

class QLabel;

namespace tembrel {

class BundleInfo;

// "About Tembrel": the program's icon, its name and its version.
class AboutDialog : public QDialog {
    Q_OBJECT
public:
    explicit AboutDialog(const BundleInfo& bundle, QWidget* parent = nullptr);
    AboutDialog();

    QString versionText() const;

private:
    QLabel* version_;
};

}  // namespace tembrel
