/* A screen that points to a context it does not own, and a tile that findChild can match through
   its Q_OBJECT. */
class AlphaScreen : public QWidget
{
public:
    AlphaScreen(const ScreenContext &context, QWidget *parent = nullptr);

private:
    const ScreenContext *m_context = nullptr;
};

class AlphaTile : public QWidget
{
    Q_OBJECT
public:
    explicit AlphaTile(QWidget *parent = nullptr);
};

inline AlphaTile *tileOf(QWidget *root)
{
    return root->findChild<AlphaTile *>();
}
