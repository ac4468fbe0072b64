#pragma once

#include <functional>

#include "ui/setup/model/PermissionCardModel.h"
#include "ui/setup/SetupCard.h"

namespace tembrel {

class AdaptiveButton;
class StyledText;
class WrappingText;

// The colour of a permission's status dot.
QColor permissionDotColor(PermissionDot dot);

// A card of the permissions page: status dot, title and status text; what the
// permission is for; and a Request Access button, shown and enabled wherever
// asking can do something.
class PermissionCard : public SetupCard {
    Q_OBJECT
public:
    PermissionCard(const PermissionCardModel& model, std::function<void()> onRequest, QWidget* parent = nullptr);

    void sync(const PermissionCardModel& model);

    const PermissionCardModel& model() const { return model_; }
    AdaptiveButton* requestButton() const { return request_; }
    QColor dotColor() const;

private:
    PermissionCardModel model_;
    class PermissionDotView* dot_;
    StyledText* title_;
    WrappingText* status_;
    WrappingText* description_;
    AdaptiveButton* request_;
};

}  // namespace tembrel
