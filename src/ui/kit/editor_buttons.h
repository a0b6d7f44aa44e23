#pragma once

#include <QStackedWidget>

namespace Tillbook {

class SimpleButton;

// The foot of an editor: Cancel and the save button side by side, replaced by a turning ring
// while a save runs, so a second save cannot start.
class EditorButtons : public QStackedWidget
{
public:
    EditorButtons(const QString &cancelText, const QString &saveText, QWidget *parent = nullptr);

    SimpleButton *cancelButton() const { return m_cancel; }
    SimpleButton *saveButton() const { return m_save; }
    void setSaving(bool saving);

private:
    SimpleButton *m_cancel;
    SimpleButton *m_save;
};

} // namespace Tillbook
