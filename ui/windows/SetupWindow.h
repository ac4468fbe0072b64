#pragma once

#include <QWidget>

#include "ui/setup/SetupViewInputs.h"

namespace tembrel {

class SetupView;

// "Tembrel Setup": the setup view at its own size (shorter on a short
// screen); it can be closed and minimized but not resized. Closing it only hides it.
class SetupWindow : public QWidget {
    Q_OBJECT
public:
    explicit SetupWindow(SetupViewInputs inputs, QWidget* parent = nullptr);

    SetupView* view() const { return view_; }

private:
    SetupView* view_;
};

}  // namespace tembrel
