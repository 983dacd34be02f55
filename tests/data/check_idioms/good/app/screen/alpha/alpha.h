class AlphaScreen : public QWidget
{
public:
    AlphaScreen(const ScreenContext &context, QWidget *parent = nullptr);

private:
    const ScreenContext *m_context = nullptr;
};
