#include "platform/core/InterfaceCharacters.h"

// Written by tests/core/tst_interfacetext, which collects what the windows and Qt's
// translated dialogs show and fails when they show more or less than this.
QString interfaceCharacters()
{
    return QString::fromUtf8(" !\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ"
                             "[\\]^_`abcdefghijklmnopqrstuvwxyz{|}~©…、。あいうえかがきく"
                             "けこさざしじすずせそただっつてでとなにのはばへべほまみむめも"
                             "やよらりるれろわをんァアィイウォオキクコゴサシジスズセタダッ"
                             "デトドバピフブプヘメャュョリルレワン・ー一不両中了付代件体何"
                             "余作使例保値優元先入共内出分切列初制削前力功効動区取合同名固"
                             "在報境変失始字存定実容対属帳幅式引形彩御必性情成戻択指探換敗"
                             "数整文断新方既日明時更書最有本条果棄検標横次正残準漢現環画目"
                             "直破確示種空章紙索細終結編縦繰置美葉行表要見規覧親言設詳認誤"
                             "象貼起込返進選閉開除隠集面類．：ＭＰＳｧｫｬｮｯｰｱｲｵｷｸｹｺｻｼｽｾﾁﾃﾄﾅﾊ"
                             "ﾋﾌﾍﾎﾑﾘﾙﾛﾝﾞﾟ");
}
