#include "app/QXDocProperties.h"

#include "charset/Cp1252.h"
#include "platform/LanguageLibrary.h"
#include "platform/MessageBox.h"
#include "services/QXSummaryInfo.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringList>

namespace {

constexpr UINT kMsgCharactersNotKept = 10517;  // "Le fichier ne peut pas enregistrer les caractères « %1 »..."

// The characters of `text` that Windows-1252, the code page of the
// document's texts, has no byte for, each once.
QStringList charactersNotKept(const QString& text) {
  QStringList out;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2 : 1;
    const QString character = text.mid(i, length);
    i += length - 1;
    if (length == 1 && tallix::unicodeToCp1252(character[0].unicode()) >= 0) continue;
    if (!out.contains(character)) out << character;
  }
  return out;
}

// Exchanges one text between its control (a line or a multi-line edit) and
// its bytes; a multi-line edit keeps its lines apart with "\r\n" in the bytes.
// A text the document cannot keep whole is refused, its characters named,
// and the dialog stays with the control focused.
void exchangeText(CDataExchange* pDX, int id, std::string* bytes) {
  QWidget* control = pDX->PrepareCtrl(id);
  if (pDX->m_bSaveAndValidate) {
    QString value;
    if (auto* line = qobject_cast<QLineEdit*>(control))
      value = line->text();
    else if (auto* text = qobject_cast<QPlainTextEdit*>(control))
      value = text->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    else
      return;
    if (const QStringList lost = charactersNotKept(value); !lost.isEmpty()) {
      const QString named = lost.join(QLatin1Char(' '));
      AfxMessageBox(CLanguageLibrary::FormatMessage(kMsgCharactersNotKept, named), MB_ICONEXCLAMATION);
      pDX->Fail();
    }
    *bytes = tallix::toCp1252(value);
  } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
    line->setText(tallix::fromCp1252(*bytes));
  } else if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
    text->setPlainText(tallix::fromCp1252(*bytes).replace(QLatin1String("\r\n"), QLatin1String("\n")));
  }
}

}  // namespace

CQXDocPropertiesPage::CQXDocPropertiesPage(CQXSummaryInfo* summary)
    : COrvoPropertyPage(kTemplateId), summary_(summary) {}

CQXDocPropertiesPage::~CQXDocPropertiesPage() = default;

void CQXDocPropertiesPage::DoDataExchange(CDataExchange* pDX) {
  COrvoPropertyPage::DoDataExchange(pDX);
  if (!pDX->m_bSaveAndValidate && summary_) {
    summary_->GetTitle(&m_title);
    summary_->GetSubject(&m_subject);
    summary_->GetAuthor(&m_author);
    summary_->GetKeywords(&m_keywords);
    summary_->GetComments(&m_comments);
  }
  exchangeText(pDX, 1064, &m_title);
  exchangeText(pDX, 1011, &m_subject);
  exchangeText(pDX, 1012, &m_author);
  exchangeText(pDX, 1013, &m_keywords);
  exchangeText(pDX, 1014, &m_comments);
}

void CQXDocPropertiesPage::OnOK() {
  COrvoPropertyPage::OnOK();
  if (!summary_) return;
  summary_->SetTitle(m_title.c_str());
  summary_->SetSubject(m_subject.c_str());
  summary_->SetAuthor(m_author.c_str());
  summary_->SetKeywords(m_keywords.c_str());
  summary_->SetComments(m_comments.c_str());
}

CQXDocPropertiesSheet::CQXDocPropertiesSheet(CQXSummaryInfo* summary, QWidget* parent)
    : COrvoPropertySheet(CLanguageLibrary::LoadString(kCaptionId), parent, 0), m_page(summary) {
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  AddPage(&m_page);
}

CQXDocPropertiesSheet::~CQXDocPropertiesSheet() = default;
