target_sources(ampdesk_core PRIVATE
)
