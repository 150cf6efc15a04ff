unit Unit1; 
function Decide(cds):variant; 
begin 
  Result := 0; 
 if (5 in [1, 3..7]) and ('X' >= 'A') then
     Result := 1;
end; 
end. 
