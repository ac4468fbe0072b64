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
// answers cancel and Return answers save with the field's text. A notice has
// no field and one button, the save title, and every answer is cancel.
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
        bool notice = false;
    };

    ThemedPromptView(Texts texts, const ThemeLook& look, std::function<void(ThemedPromptResult)> onFinish,
                     QWidget* parent = nullptr);

    const Texts& texts() const { return texts_; }
    // None in a notice.
    QLineEdit* field() const { return field_; }
    QPushButton* resetButton() const { return resetButton_; }
    // None in a notice.
    AdaptiveButton* cancelButton() const { return cancelButton_; }
    AdaptiveButton* saveButton() const { return saveButton_; }

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // What the save button and Return answer.
    ThemedPromptResult answer() const;
    void finish(ThemedPromptResult result);

    Texts texts_;
    ThemeLook look_;
    std::function<void(ThemedPromptResult)> onFinish_;
    bool appeared_ = false;
    QLineEdit* field_ = nullptr;
    QPushButton* resetButton_ = nullptr;
    AdaptiveButton* cancelButton_ = nullptr;
    AdaptiveButton* saveButton_;
};

}  // namespace tembrel
