/*
 * Builds the setup's permissions page: the full privacy notice, one PermissionCard each for audio
 * recording and input monitoring, and a Refresh Status button. Each card starts from its
 * permission's current status value and is resynced by a status subscription. The buttons call
 * request on the permission objects and refreshPermissions on the model.
 */
#include "ui/setup/PermissionsPage.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include "ui/common/AdaptiveButton.h"
#include "ui/common/ViewTheme.h"
#include "ui/setup/PermissionCard.h"
#include "ui/setup/model/PrivacyNoticeModel.h"
#include "ui/setup/PrivacyNoticeView.h"
#include "ui/setup/SetupPieces.h"
#include "ui/setup/model/SetupViewModel.h"

namespace tembrel {

PermissionsPage::PermissionsPage(SetupViewModel& model, QWidget* parent) : QWidget(parent) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QVBoxLayout* column = nullptr;
    outer->addWidget(makeScrollingPage(this, &column));
    QWidget* content = column->parentWidget();

    column->addWidget(makePageHeader(QStringLiteral("Permissions"),
                                     QStringLiteral("Tembrel needs two permissions to work."), content));
    // compact is false here, so the notice shows its full form, with the heading tinted from this
    // widget's colour.
    notice_ = new PrivacyNoticeView(tintOf(this), false, privacyPoints(), content);
    column->addWidget(notice_);

    AudioRecordingPermission& audio = model.audioPermission();
    InputMonitoringPermission& input = model.inputPermission();
    // The lambdas capture the permission objects, and the refresh handler captures the model, by
    // reference, so these objects must outlive the page.
    audioCard_ = new PermissionCard(audioRecordingCard(audio.status().value()), [&audio] { audio.request(); },
                                    content);
    inputCard_ = new PermissionCard(inputMonitoringCard(input.status().value()), [&input] { input.request(); },
                                    content);
    column->addWidget(audioCard_);
    column->addWidget(inputCard_);

    auto* refreshRow = new QHBoxLayout;
    refresh_ = new AdaptiveButton(QStringLiteral("Refresh Status"), false, ControlSize::regular, content);
    refresh_->setFont(systemFont(12));
    connect(refresh_, &QPushButton::clicked, this, [&model] { model.refreshPermissions(); });
    refreshRow->addStretch(1);
    refreshRow->addWidget(refresh_);
    refreshRow->addStretch(1);
    column->addLayout(refreshRow);
    column->addStretch(1);

    // Each publication rebuilds the card model from the new status and passes it to sync.
    subscriptions_.insert(audio.status().sink(
        [this](AudioRecordingPermission::Status s) { audioCard_->sync(audioRecordingCard(s)); }));
    subscriptions_.insert(input.status().sink(
        [this](InputMonitoringPermission::Status s) { inputCard_->sync(inputMonitoringCard(s)); }));
}

void PermissionsPage::setAccentColor(const QColor& accent) { notice_->setAccentColor(accent); }

}  // namespace tembrel
