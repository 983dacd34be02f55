#pragma once

// A small card: a round picture on a white ground, a name in bold and one line of detail, each line cut with an
// ellipsis. The administration sidebar shows the store in it; a press on it opens the administrator's profile.

#include <QFrame>
#include <QString>

class QLabel;

namespace pos {

class NetworkImage;

struct UserProfileData
{
    QString image; // web address of the picture
    QString name;
    QString jobdesk;

    bool operator==(const UserProfileData &) const = default;
};

class UserProfile : public QFrame
{
    Q_OBJECT
public:
    explicit UserProfile(UserProfileData data, QWidget *parent = nullptr);

    const UserProfileData &data() const { return m_data; }
    // The texts as shown (elided when the card is narrow).
    QString shownName() const;
    QString shownJobdesk() const;

signals:
    // A press and release of the left button over the card.
    void clicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void elide();

    UserProfileData m_data;
    NetworkImage *m_image = nullptr;
    QLabel *m_name = nullptr;
    QLabel *m_jobdesk = nullptr;
};

} // namespace pos
