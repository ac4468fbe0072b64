#pragma once

#include <QWidget>
#include <functional>
#include <optional>

#include "ui/common/model/ThemedPromptResult.h"
#include "ui/common/ViewTheme.h"

class QLineEdit;
class QPushButton;

namespace tembrel {

class AdaptiveButton;

// The prompt's content: artwork, heading, message, a text field, an optional
// reset button, and Cancel / save. Every answer goes to onFinish; Escape
// answers cancel and Return answers save with the field's text.
class ThemedPromptView : public QWidget {
    Q_OBJECT
public:
    static constexpr int panelWidth = 320;

    struct Texts {
        std::string title;
        std::string message;
        std::string initialText;
        std::string placeholder;
        std::string saveTitle;
        std::optional<std::string> resetTitle;
    };

    ThemedPromptView(Texts texts, const ThemeLook& look, std::function<void(ThemedPromptResult)> onFinish,
                     QWidget* parent = nullptr);

    QLineEdit* field() const { return field_; }
    QPushButton* resetButton() const { return resetButton_; }
    AdaptiveButton* cancelButton() const { return cancelButton_; }
    AdaptiveButton* saveButton() const { return saveButton_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void finish(ThemedPromptResult result);

    Texts texts_;
    ThemeLook look_;
    std::function<void(ThemedPromptResult)> onFinish_;
    bool appeared_ = false;
    QLineEdit* field_;
    QPushButton* resetButton_ = nullptr;
    AdaptiveButton* cancelButton_;
    AdaptiveButton* saveButton_;
};

}  // namespace tembrel
