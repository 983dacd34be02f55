// Finds widgets under root by type through Qt's meta-object system, for tiles with and without
// Q_OBJECT.
void look(QWidget *root)
{
    auto *plain = root->findChild<PlainTile *>();
    auto *meta = root->findChild<MetaTile *>();
    const auto tiles = root->findChildren<const pos::PlainTile *>();
    auto *part = qobject_cast<MetaTile::Part *>(root);
    auto *label = root->findChild<QLabel *>();
    auto *sealed = root->findChild<SealedTile *>();
}
