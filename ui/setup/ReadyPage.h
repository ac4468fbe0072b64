#pragma once

#include <QWidget>

namespace tembrel {

// The last page: a check mark and the closing words.
class ReadyPage : public QWidget {
    Q_OBJECT
public:
    explicit ReadyPage(QWidget* parent = nullptr);
};

}  // namespace tembrel
