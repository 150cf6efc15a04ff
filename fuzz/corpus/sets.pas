unit U;
function main: variant;
begin
Result := ([1, 3] = [3, 1]) and ([1] + [2] = [1, 2]) and ([1, 2] - [1] = [2]);
end;
end.