/*
 * Builds a fixed-size About dialog as one centred column: the application's window icon (hidden
 * when there is none), the bold name, the version line from the bundle info, and a centred Close
 * button. The default constructor reads the main bundle. versionText returns the version string
 * the dialog shows.
 */
#include "ui/windows/AboutDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/system/BundleInfo.h"
#include "ui/settings/model/SettingsTexts.h"

namespace tembrel {

AboutDialog::AboutDialog(const BundleInfo& bundle, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Tembrel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(32, 24, 32, 16);
    column->setSpacing(8);

    auto* icon = new QLabel(this);
    // A null icon still gets a label; the next line hides it, so the column closes up.
    icon->setPixmap(QApplication::windowIcon().pixmap(64, 64));
    icon->setAlignment(Qt::AlignHCenter);
    icon->setVisible(!QApplication::windowIcon().isNull());
    column->addWidget(icon);

    auto* name = new QLabel(QStringLiteral("Tembrel"), this);
    name->setTextFormat(Qt::PlainText);
    QFont bold = name->font();
    // 1.3 times the default size, so 10 points becomes 13.
    bold.setPointSizeF(bold.pointSizeF() * 1.3);
    bold.setBold(true);
    name->setFont(bold);
    name->setAlignment(Qt::AlignHCenter);
    column->addWidget(name);

    version_ = new QLabel(QString::fromStdString(settingsVersionString(bundle)), this);
    version_->setTextFormat(Qt::PlainText);
    version_->setAlignment(Qt::AlignHCenter);
    column->addWidget(version_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->setCenterButtons(true);
    // The Close button emits rejected, which is routed to close().
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    column->addSpacing(8);
    column->addWidget(buttons);
    // Fixes the dialog at its layout's size hint, so the user cannot resize it.
    column->setSizeConstraint(QLayout::SetFixedSize);
}

AboutDialog::AboutDialog() : AboutDialog(BundleInfo::main()) {}

QString AboutDialog::versionText() const { return version_->text(); }

}  // namespace tembrel
