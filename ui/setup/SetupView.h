#pragma once

#include <QWidget>
#include <memory>

#include "platform/core/Cancellable.h"
#include "ui/setup/SetupViewInputs.h"
#include "ui/setup/model/SetupViewModel.h"

class QStackedWidget;

namespace tembrel {

class AdaptiveButton;
class FeaturesPage;
class PermissionsPage;
class PersonalizePage;
class PlainTintButton;
class ProgressDots;
class WelcomePage;

// The first-run setup: five pages, the progress dots and the navigation row,
// 480 × 640 (shorter on a short screen, the page scrolling above the
// navigation row), tinted with the current theme's colour and following the
// system's colour scheme. It never closes its window; Skip and Start Using
// call the finish callback. Its permission objects are its own.
class SetupView : public QWidget {
    Q_OBJECT
public:
    static constexpr int viewWidth = 480;
    static constexpr int viewHeight = 640;

    explicit SetupView(SetupViewInputs inputs, QWidget* parent = nullptr);
    ~SetupView() override;

    SetupViewModel& model() { return *model_; }
    QColor themeColor() const;
    QSize sizeHint() const override;

    QWidget* currentPage() const;
    ProgressDots* dots() const { return dots_; }
    AdaptiveButton* backButton() const { return back_; }
    PlainTintButton* skipButton() const { return skip_; }
    AdaptiveButton* mainButton() const { return main_; }
    PermissionsPage* permissionsPage() const { return permissions_; }
    FeaturesPage* featuresPage() const { return features_; }
    PersonalizePage* personalizePage() const { return personalize_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void syncStep();
    void syncLook();

    SetupViewInputs inputs_;
    std::unique_ptr<SetupViewModel> model_;
    QStackedWidget* pages_;
    WelcomePage* welcome_;
    PermissionsPage* permissions_;
    FeaturesPage* features_;
    PersonalizePage* personalize_;
    ProgressDots* dots_;
    AdaptiveButton* back_;
    PlainTintButton* skip_;
    AdaptiveButton* main_;
    CancellableBag subscriptions_;
    bool syncingLook_ = false;
};

}  // namespace tembrel
