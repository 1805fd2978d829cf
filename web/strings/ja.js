// The page's texts in Japanese; the keys and placeholders follow en.js.
'use strict';
var TOVRIK_STRINGS = TOVRIK_STRINGS || {};
TOVRIK_STRINGS.ja = {
  languageName: '日本語',
  direction: 'ltr',
  title: 'Tovrik：ボイスレコーダーのファイルを WAV に変換',
  languageLabel: '言語',
  intro: 'ボイスレコーダーの .rk ファイルと .vrx ファイルを、どこでも再生できる WAV ファイルに変換します。',
  privacy: '処理はすべてこの端末の中で行われます。何もアップロードされず、インターネットに接続していなくても使えます。',
  chooseHeading: '録音の選択',
  chooseHelp: 'フォルダーを選択すると、サブフォルダーも含めて、その中のすべての .rk・.vrx ファイルを変換します。' +
    'ファイル名はレコーダーが付けたままにしてください。早送りブロックが含まれるかどうかは名前で判断するため、' +
    '名前を変えたファイルは雑音として再生されることがあります。',
  dropWords: '録音ファイルかフォルダーをここにドロップするか、下のボタンで選択してください。',
  chooseFiles: 'ファイルを選択…',
  chooseFolder: 'フォルダーを選択…',
  folderNote: 'ブラウザーがフォルダー内のファイルを「アップロード」するか確認することがありますが、ファイルはこの端末から出ません。ページは読み込むだけです。',
  resultsHeading: '変換したファイル',
  clearList: 'リストを消去',
  footerCommandLine: '同じ変換はコマンドラインでも行えます：',
  waiting: '変換待ち',
  converting: '変換中：{percent}',
  details: '音声 {duration}、{size}',
  noSound: 'この録音には音声がありません。WAV ファイルは空です。',
  play: '{name} を再生',
  download: '{name} をダウンロード',
  readBlocks: '名前が rk でも RK でも終わらないため、早送りブロックを飛ばして読み込みました。',
  readEndsInRk: '名前が {ending} で終わるため、早送りブロックのない通常の録音として読み込みました。',
  readShortName: '名前が 3 文字以下のため、早送りブロックのない通常の録音として読み込みました。',
  readFiveBit: '早送りブロックを飛ばさずに読み込みました。5 ビットの録音では、名前にかかわらずブロックは飛ばされません。' +
    'ファイルにブロックが含まれている場合は、音声として再生されます。',
  commandLineSays: 'コマンドラインのメッセージ：',
  browserSays: 'ブラウザーのメッセージ：',
  convertingCount: '{count} 件のファイルを変換しています。',
  summaryConverted: '変換済み {count} 件',
  summaryFailed: '変換できなかったもの {count} 件',
  summaryToGo: '残り {count} 件',
  summaryOthers: '録音ではないファイル {count} 件',
  listSeparator: '、',
  sentenceEnd: '。',
  downloadAll: 'すべてを 1 つの ZIP ファイルでダウンロード',
  makingZip: 'ZIP ファイルを作成しています…',
  zipHolds: '{name} には WAV ファイルが {count} 件入っています。',
  saveAll: 'すべてをフォルダーに保存…',
  savingInto: 'フォルダー「{folder}」に保存しています：{count} 件保存済み。',
  savedAs: 'フォルダーに {path} として保存しました。',
  savedRenamed: 'フォルダーに {path} として保存しました。同じ名前のファイル {name} が既にあったため、そちらはそのまま残しています。',
  saveFailed: 'この WAV ファイルをフォルダーに保存できませんでした。',
  failWavLimit: 'この録音は 1 つの WAV ファイルに収まる量を超えています。WAV ファイルの上限は {size}（音声で約 {duration}）です。',
  failUnkept: 'ブラウザーで WAV ファイルを格納する領域が不足しました。この端末のメモリーまたはディスクの空きが足りない可能性があります。' +
    'ほかのタブを閉じるか空き容量を増やしてから、もう一度ファイルを選んでください。',
  zipFailed: 'ブラウザーが ZIP ファイルを作成できませんでした。この端末のメモリーまたはディスクの空きが足りない可能性があります。' +
    '代わりに WAV ファイルを 1 つずつダウンロードしてください。',
  failEmpty: 'ファイルが空です。',
  failWidth: 'レコーダーのファイルではありません。先頭のバイトが {width} ビットのコードを示しています。' +
    'レコーダーのファイルは 3・4・5 ビットのコードを使います。',
  failNotWidth: 'レコーダーのファイルではありません。先頭のバイトの値 {value} はコード幅ではありません。' +
    'レコーダーのファイルは 3・4・5 ビットのコードを使います。',
  failOtherFormat: 'このファイルはすでに {format} 形式で、レコーダーのファイルではありません。このまま再生できます。',
  failZipArchive: 'これは ZIP アーカイブで、レコーダーのファイルではありません。先に展開してから、中の録音を選んでください。',
  failUnreadable: 'ブラウザーがこのファイルを読み込めませんでした。移動または変更した場合は、もう一度選んでください。',
  failOldBrowser: 'このブラウザーでは変換プログラムを実行できません。2023 年以降のブラウザーなら使えます。' +
    'ブラウザーを更新してください。',
  failStopped: '変換プログラムが予期せず停止しました。',
  tryAgain: '再試行',
  waitingForStorage: '変換中：{percent}。ブラウザーが WAV ファイルの保存領域を確保するのを待っています…',
  failNoAnswer: '変換プログラムが応答しなくなりました。',
};
