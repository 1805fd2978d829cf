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
  chooseHeading: '録音を選ぶ',
  chooseHelp: 'ファイル（複数可）かフォルダーを選ぶか、このページのどこかにドロップしてください。' +
    'フォルダーの場合は、サブフォルダーも含めてすべての .rk・.vrx ファイルを変換します。' +
    'ファイル名はレコーダーが付けたままにしてください。早送りブロックが含まれるかどうかは名前で判断します。',
  filesLabel: '変換する録音',
  folderLabel: 'フォルダーを選ぶ',
  folderNote: 'ブラウザーがフォルダー内のファイルを「アップロード」するか確認することがありますが、ファイルはこの端末から出ません。ページは読み込むだけです。',
  resultsHeading: '変換したファイル',
  footerLong: 'WAV ファイルが {size}（音声で約 {duration}）を超えるような非常に長い録音は、' +
    'コマンドラインで変換してください：',
  waiting: '変換待ち',
  converting: '変換中：{percent}',
  details: '音声 {duration}、{size}',
  noSound: 'この録音には音声がありません。WAV ファイルは空です。',
  play: '{name} を再生',
  download: '{name} をダウンロード',
  commandLineSays: 'コマンドラインのメッセージ：',
  browserSays: 'ブラウザーのメッセージ：',
  convertingCount: '{count} 個のファイルを変換しています。',
  summaryConverted: '変換済み {count} 件',
  summaryFailed: '変換できなかったもの {count} 件',
  summaryToGo: '残り {count} 件',
  summaryOthers: '録音ではないファイル {count} 件',
  listSeparator: '、',
  sentenceEnd: '。',
  downloadAll: 'すべてを 1 つの ZIP ファイルでダウンロード',
  makingZip: 'ZIP ファイルを作成しています…',
  zipHolds: '{name} には WAV ファイルが {count} 個入っています。',
  zipTooLarge: 'これらの WAV ファイルは合計で {size} を超えるため、1 つの ZIP ファイルにまとめられません。' +
    '1 つずつダウンロードしてください。',
  saveAll: 'すべてをフォルダーに保存…',
  savingInto: 'フォルダー「{folder}」に保存しています：{count} 件保存済み。',
  savedAs: 'フォルダーに {path} として保存しました。',
  savedRenamed: 'フォルダーに {path} として保存しました。同じ名前のファイル {name} が既にあったため、そちらはそのまま残しています。',
  saveFailed: 'この WAV ファイルをフォルダーに保存できませんでした。',
  failEmpty: 'ファイルが空です。',
  failWidth: 'レコーダーのファイルではありません。先頭のバイトが {width} ビットのコードを示しています。' +
    'レコーダーのファイルは 3・4・5 ビットのコードを使います。',
  failNotWidth: 'レコーダーのファイルではありません。先頭のバイトの値 {value} はコード幅ではありません。' +
    'レコーダーのファイルは 3・4・5 ビットのコードを使います。',
  failOpen: 'ファイルを開けませんでした。',
  failRead: 'ファイルを最後まで読み込めませんでした。',
  failTooLongForWav: '録音が長すぎて、1 つの WAV ファイルに収まりません。',
  failWrite: 'WAV ファイルを最後まで書き込めませんでした。',
  failConvert: 'ファイルを変換できませんでした。',
  failUnreadable: 'ブラウザーがこのファイルを読み込めませんでした。移動または変更した場合は、もう一度選んでください。',
  failTooLongForPage: 'この録音はこのページで扱うには長すぎます。WAV ファイルが {size} になり、' +
    'このページで作れる {limit}（音声で約 {duration}）を超えます。代わりにコマンドラインで変換してください：{command}',
  failOldBrowser: 'このブラウザーでは変換プログラムを実行できません。2023 年以降のブラウザーなら使えます。' +
    'ブラウザーを更新してください。',
  failStopped: '変換プログラムが予期せず停止しました。',
};
