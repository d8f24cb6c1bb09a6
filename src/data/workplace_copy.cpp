#include "data/workplace_copy.h"

namespace divez {

Result<CopyOutcome> CopyWorkplace(const QString&, const QString&, const CopyProgressFn&)
{
    return Result<CopyOutcome>::Fail(QStringLiteral("コピーできませんでした。"));
}

}  // namespace divez
