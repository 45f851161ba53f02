// The meta-object of RecordListModelBase is made from its header.
#include "ui/record_list_model.h"
