class BetaScreen : public QWidget
{
public:
    BetaScreen(const ScreenContext &context, QWidget *parent = nullptr);

private:
    ScreenContext m_context;
};
