// The page's texts in Arabic, laid out right to left; the keys and
// placeholders follow en.js. ".rk" and ".vrx" are isolated left to right
// (\u2066 ... \u2069), which keeps their dot on the left of the letters.
'use strict';
var TOVRIK_STRINGS = TOVRIK_STRINGS || {};
TOVRIK_STRINGS.ar = {
  languageName: 'العربية',
  direction: 'rtl',
  title: 'Tovrik: تحويل ملفات المسجّل إلى WAV',
  languageLabel: 'اللغة',
  intro: 'يحوّل ملفات \u2066.rk\u2069 و\u2066.vrx\u2069 من المسجّل الصوتي إلى ملفات WAV يمكن تشغيلها في أي مكان.',
  privacy: 'كل شيء يجري على هذا الجهاز: لا يُرفع أي شيء، وتعمل الصفحة دون اتصال بالإنترنت.',
  chooseHeading: 'اختيار التسجيلات',
  chooseHelp: 'اختر ملفًا أو أكثر أو مجلدًا كاملًا، أو أفلتها في أي مكان من هذه الصفحة. ' +
    'في المجلد يُحوَّل كل ملف \u2066.rk\u2069 و\u2066.vrx\u2069، وكذلك ما في مجلداته الفرعية. ' +
    'أبقِ اسم كل ملف كما أعطاه المسجّل: فالاسم هو ما يبيّن إن كان الملف يحتوي على كتل التقديم السريع.',
  filesLabel: 'التسجيلات المراد تحويلها',
  folderLabel: 'اختيار مجلد',
  folderNote: 'قد يسألك المتصفح هل تريد «رفع» ملفات المجلد: لن تغادر هذا الجهاز، فالصفحة تقرؤها فقط.',
  resultsHeading: 'الملفات المحوَّلة',
  footerCommandLine: 'يمكن إجراء التحويل نفسه بسطر الأوامر أيضًا:',
  waiting: 'في انتظار التحويل',
  converting: 'جارٍ التحويل: {percent}',
  details: '{duration} من الصوت، {size}',
  noSound: 'لا يحتوي هذا التسجيل على صوت: ملف WAV فارغ.',
  play: 'تشغيل {name}',
  download: 'تنزيل {name}',
  commandLineSays: 'رسالة سطر الأوامر:',
  browserSays: 'رسالة المتصفح:',
  convertingCount: {
    zero: 'لا ملفات قيد التحويل.',
    one: 'جارٍ تحويل ملف واحد.',
    two: 'جارٍ تحويل ملفين.',
    few: 'جارٍ تحويل {count} ملفات.',
    many: 'جارٍ تحويل {count} ملفًا.',
    other: 'جارٍ تحويل {count} ملف.',
  },
  summaryConverted: 'المحوَّلة: {count}',
  summaryFailed: 'تعذّر تحويلها: {count}',
  summaryToGo: 'المتبقية: {count}',
  summaryOthers: 'ملفات أخرى ليست تسجيلات: {count}',
  listSeparator: '، ',
  sentenceEnd: '.',
  downloadAll: 'تنزيل الكل في ملف ZIP واحد',
  makingZip: 'جارٍ إنشاء ملف ZIP…',
  zipHolds: 'عدد ملفات WAV في {name}: {count}.',
  saveAll: 'حفظ الكل في مجلد…',
  savingInto: 'جارٍ الحفظ في المجلد «{folder}». المحفوظة حتى الآن: {count}.',
  savedAs: 'حُفظ في المجلد باسم {path}.',
  savedRenamed: 'حُفظ في المجلد باسم {path}: كان هناك ملف باسم {name} وقد تُرك كما هو.',
  saveFailed: 'تعذّر حفظ ملف WAV هذا في المجلد.',
  failWavLimit: 'يحتوي هذا التسجيل على صوت أكثر مما يتسع له ملف WAV واحد: لا يتجاوز ملف WAV حجم {size}، ' +
    'أي نحو {duration} من الصوت.',
  failUnkept: 'تعذّر على المتصفح الاحتفاظ بملف WAV: ربما تنقص هذا الجهاز الذاكرة أو المساحة على القرص. ' +
    'أغلق علامات التبويب الأخرى أو أفرغ بعض المساحة، ثم اختر الملف مرة أخرى.',
  zipFailed: 'تعذّر على المتصفح إنشاء ملف ZIP: ربما تنقص هذا الجهاز الذاكرة أو المساحة على القرص. ' +
    'نزّل ملفات WAV واحدًا تلو الآخر بدلًا من ذلك.',
  failEmpty: 'الملف فارغ.',
  failWidth: 'هذا ليس ملف مسجّل: يشير بايته الأول إلى رموز من {width} بت. تستخدم ملفات المسجّل رموزًا من 3 أو 4 أو 5 بت.',
  failNotWidth: 'هذا ليس ملف مسجّل: قيمة بايته الأول {value}، وهي ليست عرض رمز. ' +
    'تستخدم ملفات المسجّل رموزًا من 3 أو 4 أو 5 بت.',
  failUnreadable: 'تعذّر على المتصفح قراءة هذا الملف. إن كان قد نُقل أو تغيّر، فاختره مرة أخرى.',
  failOldBrowser: 'لا يستطيع هذا المتصفح تشغيل المحوّل. أي متصفح من عام 2023 أو أحدث يستطيع ذلك: يُرجى تحديثه.',
  failStopped: 'توقف المحوّل على نحو غير متوقع.',
};
