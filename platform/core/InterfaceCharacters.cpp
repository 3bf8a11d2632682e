#include "platform/core/InterfaceCharacters.h"

// Written by tests/core/tst_interfacetext, which collects what the windows and Qt's
// translated dialogs show and fails when they show more or less than this.
QString interfaceCharacters()
{
    return QString::fromUtf8(" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                             "[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~©…。あいえかがきくけこ"
                             "さざしじすせただっつてでとなにのはへべまみむもやよりるれろを"
                             "んァアィイォキクコゴサシジスズセタダッデトドピフブプヘメャュ"
                             "リルレワンー一両中了付件体作保元入内出切列初削前力効動取名固"
                             "在報境変失始字存定実容対属帳幅式彩性情成戻択指探換敗数整文断"
                             "新方既日更書最有本条果棄検標横次準漢環目直破確示種章紙索細終"
                             "結編縦置美葉行表見覧親言設詳認象貼起込進選閉開除隠集面類．："
                             "ＭＰＳｧｫｮｯｰｱｲｵｷｸｹｺｻｼｽﾁﾃﾄﾅﾊﾋﾌﾍﾎﾑﾘﾙﾛﾝﾞﾟ");
}
