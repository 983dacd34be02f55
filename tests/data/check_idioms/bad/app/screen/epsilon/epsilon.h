class PlainTile : public QWidget
{
public:
    // Q_OBJECT in a comment declares nothing.
    explicit PlainTile(QWidget *parent = nullptr);
};

class MetaTile : public QWidget
{
    Q_OBJECT
public:
    class Part : public QWidget
    {
    };
};

class SealedTile final : public QWidget
{
};
