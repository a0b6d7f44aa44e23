#pragma once

#include "login_flow.h"

#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

namespace Tillbook {

class Translator;

// The account's projects, one row per card.
class ProjectListModel : public QAbstractListModel
{
public:
    enum Role { CardRole = Qt::UserRole + 1 };

    explicit ProjectListModel(QObject *parent = nullptr);

    void setCards(QList<ProjectCard> cards);
    void appendCard(const ProjectCard &card);
    const QList<ProjectCard> &cards() const { return m_cards; }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    QList<ProjectCard> m_cards;
};

// Paints one project card: title and tag (admin or invited) on the first row; the blocked
// notice, when it applies, and the project id on the second.
class ProjectCardDelegate : public QStyledItemDelegate
{
public:
    ProjectCardDelegate(const Translator &translator, QObject *parent = nullptr);
    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const Translator &m_translator;
};

// The grid of project cards: three columns from 1150 wide, two from 740, else one; cards 140
// high; nothing drawn at 260 wide or less. Activating a card (click, Enter) asks to open it.
class ProjectTable : public QListView
{
    Q_OBJECT

public:
    ProjectTable(const Translator &translator, QWidget *parent = nullptr);
    ProjectListModel *cardModel() const { return m_model; }

    static int columnsFor(int width);
    static constexpr int cardHeight = 140;

Q_SIGNALS:
    void openRequested(const ProjectCard &card);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void updateGrid();

    const Translator &m_translator;
    ProjectListModel *m_model;
};

} // namespace Tillbook

Q_DECLARE_METATYPE(Tillbook::ProjectCard)
