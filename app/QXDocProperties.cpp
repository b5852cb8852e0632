/*
 * A one-page property sheet that edits the five summary-information texts: when loading,
 * DoDataExchange copies them from the summary into the page's strings and then into the fields,
 * and OnOK writes the strings back. A null summary leaves the fields unfilled and writes nothing.
 */
#include "app/QXDocProperties.h"

#include "platform/LanguageLibrary.h"
#include "platform/TypedText.h"
#include "services/QXSummaryInfo.h"

CQXDocPropertiesPage::CQXDocPropertiesPage(CQXSummaryInfo* summary)
    : COrvoPropertyPage(kTemplateId), summary_(summary) {}

CQXDocPropertiesPage::~CQXDocPropertiesPage() = default;

void CQXDocPropertiesPage::DoDataExchange(CDataExchange* pDX) {
  COrvoPropertyPage::DoDataExchange(pDX);
  // Only when filling the controls; when saving, the exchanges below read the edited fields into
  // the strings that OnOK then stores.
  if (!pDX->m_bSaveAndValidate && summary_) {
    summary_->GetTitle(&m_title);
    summary_->GetSubject(&m_subject);
    summary_->GetAuthor(&m_author);
    summary_->GetKeywords(&m_keywords);
    summary_->GetComments(&m_comments);
  }
  tallix::exchangeTypedText(pDX, 1064, &m_title);
  tallix::exchangeTypedText(pDX, 1011, &m_subject);
  tallix::exchangeTypedText(pDX, 1012, &m_author);
  tallix::exchangeTypedText(pDX, 1013, &m_keywords);
  tallix::exchangeTypedText(pDX, 1014, &m_comments);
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
  // Without an Apply button, edits reach the summary only through OK.
  m_psh.dwFlags |= PSH_NOAPPLYNOW;
  AddPage(&m_page);
}

CQXDocPropertiesSheet::~CQXDocPropertiesSheet() = default;
