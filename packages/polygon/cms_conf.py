# Read by CMS's Polygon importer (cmsImportTask -L polygon): the subtasks as groups with their
# points, tests 01 (the sample, public, weighing nothing) and then one group per subtask.
general = {"token_mode": "disabled", "score_mode": "max_subtask"}
datasets = {"tests": {"score_type": "GroupMin", "score_type_parameters": {groups}}}
